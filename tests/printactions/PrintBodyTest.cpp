// The body print action: the print template read afresh, its placeholders, plain-text printing to
// the test CUPS server's raw queue and HTML printing to its PDF queue.
#include "PrintActionSupport.h"
#include "common/ActionPrintBody.h"
#include "common/Exception.h"
#include "common/Files.h"
#include "common/Strings.h"
#include "message/MessageSupport.h"
#include "service/Config.h"
#include "support/ServiceTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

const std::string kPlainTemplate = "<!--cont-->Account: {Account}<br>From: {From}<br>Subject: {Subject}<br><br>{Body}";

std::string PlainMessage(const std::string& subject, const std::string& body) {
    return "From: Alice Sender <alice@example.org>\r\nTo: bob@example.com\r\nSubject: " + subject +
           "\r\nQueueName: Office\r\nDate: Tue, 02 Jan 2024 10:20:30 +0100\r\n\r\n" + body + "\r\n";
}

class PrintBodyTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(root_.Path() / "var/lib"); }

    void WriteTemplate(const std::string& text) const { printtest::WriteBytes(PathFromWide(GetTemplatePath()), text); }

    // Runs the action on the message; the failure, if any.
    std::optional<Exception> Print(const std::string& raw, PrintBodySettings settings) {
        PrintBody action(std::move(settings));
        message_ = tvtest::ParseText(raw);
        return printactions::RunAction(action, message_, config_);
    }
    std::optional<Exception> Print(const std::string& raw, const char* queueSetting, std::int32_t copies = 1) {
        PrintBodySettings settings;
        settings.printername = ToWide(printactions::Queue(queueSetting));
        settings.copies = copies;
        return Print(raw, settings);
    }

    std::vector<printtest::CapturedJob> NewJobsHolding(const std::string& text) const {
        std::vector<printtest::CapturedJob> jobs;
        for (const auto& job : printtest::CapturedJobs()) {
            if (!before_.contains(job.data) && printtest::ReadFile(job.data).find(text) != std::string::npos) jobs.push_back(job);
        }
        return jobs;
    }
    std::optional<printtest::CapturedJob> RawJobHolding(const std::string& text) const {
        return printactions::NewJob(before_, [&](const printtest::CapturedJob& job) {
            return printactions::OnQueue(job, printactions::Queue("TAVREL_CUPS_RAW_QUEUE")) &&
                   printtest::ReadFile(job.data).find(text) != std::string::npos;
        });
    }

    tvtest::TempRoot root_;
    Config config_;
    std::shared_ptr<Message> message_;
    const std::string token_ = printtest::UniqueToken();
    const std::set<std::filesystem::path> before_ = printactions::JobsSoFar();
};

// One raw job whatever the copies; the marker stays out, escaped values come back as written.
TEST_F(PrintBodyTest, PlainTextTemplatesPrintOneRawJob) {
    WriteTemplate(kPlainTemplate);
    const auto failure = Print(PlainMessage("1 < 2 & \"3\" > 0", token_ + " first line\r\n  second line"),
                               "TAVREL_CUPS_RAW_QUEUE", 5);
    ASSERT_FALSE(failure) << ToNarrow(failure->GetMessage());
    const auto job = RawJobHolding(token_);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->info.at("title"), "Tavrel Raw Data");
    EXPECT_EQ(printtest::ReadFile(job->data),
              "Account: Office\r\nFrom: Alice Sender <alice@example.org>\r\nSubject: 1 < 2 & \"3\" > 0\r\n\r\n" + token_ +
                  " first line\r\n  second line\r\n");
    EXPECT_EQ(NewJobsHolding(token_).size(), 1u);
    EXPECT_EQ(message_->GetSelectedPart(), 0);
}

// Values are not searched for placeholders: a subject of thousands of "{Body}" prints as itself.
TEST_F(PrintBodyTest, PlaceholdersInValuesStayAsTheyAre) {
    WriteTemplate("<!--cont-->{Subject}|{Body}");
    std::string subject;
    for (int i = 0; i < 2000; ++i) subject += "{Body}";
    const auto failure = Print(PlainMessage(subject + "{Account}", token_), "TAVREL_CUPS_RAW_QUEUE");
    ASSERT_FALSE(failure) << ToNarrow(failure->GetMessage());
    const auto job = RawJobHolding(token_);
    ASSERT_TRUE(job);
    EXPECT_EQ(printtest::ReadFile(job->data), subject + "{Account}|" + token_ + "\r\n");
}

// The file as it is at the run: up to its first zero byte; bytes that are no UTF-8 read as Latin-1.
TEST_F(PrintBodyTest, TheTemplateIsReadAfreshUpToItsFirstZero) {
    const struct {
        std::string templateBytes;
        std::string printed;
    } cases[] = {
        {"<!--cont-->one " + token_ + std::string("\0two", 4), "one " + token_},
        {"<!--cont-->caf\xe9 " + token_, "caf\xc3\xa9 " + token_},
        {"<!--cont-->caf\xc3\xa9 " + token_ + " again", "caf\xc3\xa9 " + token_ + " again"},
    };
    for (const auto& c : cases) {
        WriteTemplate(c.templateBytes);
        const auto failure = Print(PlainMessage("s", "b"), "TAVREL_CUPS_RAW_QUEUE");
        ASSERT_FALSE(failure) << ToNarrow(failure->GetMessage());
        const auto job = printactions::NewJob(
            before_, [&](const printtest::CapturedJob& job) { return printtest::ReadFile(job.data) == c.printed; });
        EXPECT_TRUE(job) << c.printed;
    }
}

TEST_F(PrintBodyTest, AMissingTemplateFailsBeforeAnythingIsPrinted) {
    const auto failure = Print(PlainMessage("s", token_), "TAVREL_CUPS_RAW_QUEUE");
    ASSERT_TRUE(failure);
    EXPECT_EQ(ToNarrow(failure->GetMessage()), "No such file or directory 2 (44 actions)");
    EXPECT_THAT(NewJobsHolding(token_), IsEmpty());
}

// An inline image that cannot be read is left out with a log line; the body still prints.
TEST_F(PrintBodyTest, AnUnreadableInlineImageIsLeftOut) {
    WriteTemplate(kPlainTemplate);
    const auto failure = Print(printactions::MultipartMessage(
                                   "Picture", token_,
                                   {{"", "image/png", "", "<empty@example.org>"}}),
                               "TAVREL_CUPS_RAW_QUEUE");
    ASSERT_FALSE(failure) << ToNarrow(failure->GetMessage());
    EXPECT_TRUE(RawJobHolding(token_));
    const auto log = servicetest::LogTexts();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr("Inline image empty@example.org left out: "));
}

}  // namespace
