// The body print action: the print template read afresh, its placeholders, plain-text printing to
// the test CUPS server's raw queue and HTML printing to its PDF queue.
#include "PrintActionSupport.h"
#include "common/actions/ActionPrintBody.h"
#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "message/MessageSupport.h"
#include "service/accounts/Config.h"
#include "support/ServiceTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// The leading "<!--cont-->" marker sends the template down the plain-text path to the raw queue.
// The first test shows each "<br>" printed as "\r\n", and {Account} filled from the message's
// QueueName header ("Office").
const std::string kPlainTemplate = "<!--cont-->Account: {Account}<br>From: {From}<br>Subject: {Subject}<br><br>{Body}";

// Subject and body are spliced in verbatim with no encoding, so a subject holding "\r\n" would add
// header lines. The trailing "\r\n" after the body shows up at the end of every raw job the tests
// expect.
std::string PlainMessage(const std::string& subject, const std::string& body) {
    return "From: Alice Sender <alice@example.org>\r\nTo: bob@example.com\r\nSubject: " + subject +
           "\r\nQueueName: Office\r\nDate: Tue, 02 Jan 2024 10:20:30 +0100\r\n\r\n" + body + "\r\n";
}

class PrintBodyTest : public ::testing::Test {
protected:
    // HtmlBodyTest's SetUp calls this before writing its own template, so the folder exists for
    // each test's template.
    void SetUp() override { std::filesystem::create_directories(root_.Path() / "var/lib"); }

    // The action reads the template at each run, so rewriting it between two prints in one test
    // changes the second print.
    void WriteTemplate(const std::string& text) const { printtest::WriteBytes(PathFromWide(GetTemplatePath()), text); }

    // Runs the action on the message; the failure, if any.
    std::optional<Exception> Print(const std::string& raw, PrintBodySettings settings) {
        // A fresh action is built for each print. message_ keeps the parsed message so tests can
        // check its selected part after the run.
        PrintBody action(std::move(settings));
        message_ = tvtest::ParseText(raw);
        return printactions::RunAction(action, message_, config_);
    }
    // queueSetting names a setting that printactions::Queue turns into the queue name. copies
    // defaults to 1.
    std::optional<Exception> Print(const std::string& raw, const char* queueSetting, std::int32_t copies = 1) {
        PrintBodySettings settings;
        settings.printername = ToWide(printactions::Queue(queueSetting));
        settings.copies = copies;
        return Print(raw, settings);
    }

    // Scans the jobs captured so far once. It keeps those absent from before_ whose data contains
    // text, on any queue, so a duplicate job on another queue is still counted.
    std::vector<printtest::CapturedJob> NewJobsHolding(const std::string& text) const {
        std::vector<printtest::CapturedJob> jobs;
        for (const auto& job : printtest::CapturedJobs()) {
            if (!before_.contains(job.data) && printtest::ReadFile(job.data).find(text) != std::string::npos) jobs.push_back(job);
        }
        return jobs;
    }
    // Like NewJobsHolding, but only jobs on the raw queue, found through printactions::NewJob.
    std::optional<printtest::CapturedJob> RawJobHolding(const std::string& text) const {
        return printactions::NewJob(before_, [&](const printtest::CapturedJob& job) {
            return printactions::OnQueue(job, printactions::Queue("TAVREL_CUPS_RAW_QUEUE")) &&
                   printtest::ReadFile(job.data).find(text) != std::string::npos;
        });
    }

    tvtest::TempRoot root_;
    Config config_;
    std::shared_ptr<Message> message_;
    // A token unique to this fixture, so jobs left by earlier tests or runs never match.
    const std::string token_ = printtest::UniqueToken();
    // Member initializers run when the fixture is built, before SetUp and any print, so this
    // snapshot holds only older jobs.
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
    // The body's second line keeps its two leading spaces.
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
    // 2000 copies of "{Body}" make a 12000-character subject. If values were searched, each copy
    // would turn into the token, and the trailing "{Account}" would become "Office".
    for (int i = 0; i < 2000; ++i) subject += "{Body}";
    const auto failure = Print(PlainMessage(subject + "{Account}", token_), "TAVREL_CUPS_RAW_QUEUE");
    ASSERT_FALSE(failure) << ToNarrow(failure->GetMessage());
    const auto job = RawJobHolding(token_);
    ASSERT_TRUE(job);
    EXPECT_EQ(printtest::ReadFile(job->data), subject + "{Account}|" + token_ + "\r\n");
}

// The file as it is at the run: up to its first zero byte; bytes that are no UTF-8 read as Latin-1.
TEST_F(PrintBodyTest, TheTemplateIsReadAfreshUpToItsFirstZero) {
    // Case one builds the tail with an explicit length of 4 so the zero byte survives in the
    // std::string; the print stops before it. Case two's lone 0xE9 is not UTF-8, is read as
    // Latin-1 and comes out as UTF-8 C3 A9. Case three is already UTF-8 and passes through
    // unchanged.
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
        // Matching the whole job text, which has no trailing "\r\n" because the template has no
        // {Body}, lets each case find only its own output.
        const auto job = printactions::NewJob(
            before_, [&](const printtest::CapturedJob& job) { return printtest::ReadFile(job.data) == c.printed; });
        EXPECT_TRUE(job) << c.printed;
    }
}

// No template is written. The failure carries code 2, the system's "No such file or directory", is
// classed as Environment, and no job holding the token appears.
TEST_F(PrintBodyTest, AMissingTemplateFailsBeforeAnythingIsPrinted) {
    const auto failure = Print(PlainMessage("s", token_), "TAVREL_CUPS_RAW_QUEUE");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->GetMessage(),
              L"Cannot read the print template " + GetTemplatePath() + L": No such file or directory 2 (44 actions)");
    EXPECT_EQ(failure->GetCode(), 2u);
    EXPECT_EQ(failure->GetKind(), platform::FailureKind::Environment);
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
    // The left-out image is the only thing logged during the run.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr("Inline image empty@example.org left out: "));
}

// The shipped template on the PDF queue: the header block and the body reach the paper.
class HtmlBodyTest : public PrintBodyTest {
protected:
    void SetUp() override {
        PrintBodyTest::SetUp();
        // The shipped template is taken from the source tree and written where the action reads
        // it.
        WriteTemplate(printtest::ReadFile(tvtest::SourcePath("packaging/template.txt")));
    }

    // Only the printer is set; copies and every other setting keep their defaults.
    PrintBodySettings OnPdfQueue() const {
        PrintBodySettings settings;
        settings.printername = ToWide(printactions::Queue("TAVREL_CUPS_PDF_QUEUE"));
        return settings;
    }
    // The body jobs showing the text, once `count` of them are there (or the time is up).
    std::vector<printtest::CapturedJob> BodyJobsShowing(const std::string& text, std::size_t count) const {
        std::vector<printtest::CapturedJob> jobs;
        // The predicate ignores the job it is given and rescans every captured job, rebuilding
        // jobs each time. NewJob's own result is dropped, so the caller gets the last scan, even
        // if it is short of count.
        printactions::NewJob(before_, [&](const printtest::CapturedJob&) {
            jobs.clear();
            for (const auto& job : printtest::CapturedJobs()) {
                // Only jobs titled "Tavrel Message" count, so raw and attachment jobs are skipped.
                if (!before_.contains(job.data) && job.info.at("title") == "Tavrel Message" &&
                    printtest::PdfText(job.data).find(text) != std::string::npos) {
                    jobs.push_back(job);
                }
            }
            return jobs.size() >= count;
        });
        return jobs;
    }
};

TEST_F(HtmlBodyTest, TheHeaderBlockAndTheBodyArePrinted) {
    // A marker in a value is only text: the template decides the mode.
    const std::string subject = "Order <!--cont--> " + token_;
    // The subject carries the plain-text marker. It still prints inside the HTML page, because
    // only the template chooses the mode.
    const auto failure = Print(PlainMessage(subject, "Deliver on Monday " + token_), OnPdfQueue());
    ASSERT_FALSE(failure) << ToNarrow(failure->GetMessage());
    const auto jobs = BodyJobsShowing(token_, 1);
    ASSERT_EQ(jobs.size(), 1u);
    const std::string text = printtest::PdfText(jobs[0].data);
    for (const std::string& shown : std::vector<std::string>{"Account: Office", "From: Alice Sender <alice@example.org>",
                                     "To: bob@example.com", "Subject: " + subject, "Deliver on Monday " + token_}) {
        EXPECT_THAT(text, HasSubstr(shown));
    }
    // 595 x 842 points is A4; PdfInfo's text may run on past these nine characters.
    EXPECT_EQ(printtest::PdfInfo(jobs[0].data, "Page size").substr(0, 9), "595 x 842");
    EXPECT_EQ(message_->GetSelectedPart(), 0);
}

TEST_F(HtmlBodyTest, EachCopyIsAJobOfItsOwnAndThereIsAlwaysOne) {
    const struct {
        std::int32_t copies;
        std::size_t jobs;
    } cases[] = {{2, 2}, {0, 1}, {-3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        // Adding 10 gives the tags c12, c10 and c7. None contains a minus sign, and none is a
        // substring of another, so the search for one case never finds another case's job.
        const std::string tag = token_ + "c" + std::to_string(c.copies + 10);
        auto settings = OnPdfQueue();
        settings.copies = c.copies;
        const auto failure = Print(PlainMessage(tag, "copies"), settings);
        ASSERT_FALSE(failure) << ToNarrow(failure->GetMessage());
        EXPECT_EQ(BodyJobsShowing(tag, c.jobs).size(), c.jobs);
        // No late extra job.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_EQ(BodyJobsShowing(tag, c.jobs).size(), c.jobs);
    }
}

TEST_F(HtmlBodyTest, PagesLimitTheJobOnlyWhenNotEveryPageIsWanted) {
    std::string body;
    // 300 lines run well past the two-page limit, so a cut is visible.
    for (int line = 0; line < 300; ++line) body += "line " + std::to_string(line) + "\r\n";
    const struct {
        std::int32_t printallpages;
        bool limited;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printallpages);
        const std::string tag = token_ + "p" + std::to_string(c.printallpages);
        auto settings = OnPdfQueue();
        settings.printallpages = c.printallpages;
        settings.pages = 2;
        const auto failure = Print(PlainMessage(tag, body), settings);
        ASSERT_FALSE(failure) << ToNarrow(failure->GetMessage());
        const auto jobs = BodyJobsShowing(tag, 1);
        ASSERT_EQ(jobs.size(), 1u);
        const int pages = std::stoi(printtest::PdfInfo(jobs[0].data, "Pages"));
        if (c.limited) {
            EXPECT_EQ(pages, 2);
        } else {
            EXPECT_GT(pages, 3);
            EXPECT_THAT(printtest::PdfText(jobs[0].data), HasSubstr("line 299"));
        }
    }
}

TEST_F(HtmlBodyTest, StoredPaperIsUsed) {
    auto settings = OnPdfQueue();
    // The stored devmode carries CUPS media A5, and the PDF page comes out as 420 x 595 points.
    settings.devmode = PrinterDevMode::FromCupsOptions({{"media", "iso_a5_148x210mm"}});
    const auto failure = Print(PlainMessage(token_, "small paper"), settings);
    ASSERT_FALSE(failure) << ToNarrow(failure->GetMessage());
    const auto jobs = BodyJobsShowing(token_, 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(printtest::PdfInfo(jobs[0].data, "Page size").substr(0, 9), "420 x 595");
}

}  // namespace
