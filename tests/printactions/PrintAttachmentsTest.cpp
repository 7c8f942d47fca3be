// The attachment print action against the test CUPS server, with the real docspool and pagespool
// beside the test program.
#include "PrintActionSupport.h"
#include "common/actions/ActionPrintAttachments.h"
#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "common/TempFile.h"
#include "message/MessageSupport.h"
#include "service/accounts/Config.h"
#include "support/ServiceTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using printactions::Part;

// Looks like a PDF but does not load.
const std::string kDamagedPdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog\nendobj\ngarbage\n";

// Each test builds a fresh action from stored settings, runs it on a parsed message and then looks
// for its jobs among those captured by the test CUPS server.
class PrintAttachmentsTest : public ::testing::Test {
protected:
    // Runs before each test body, so the folder exists before any action runs.
    void SetUp() override { std::filesystem::create_directories(root_.Path() / "var/lib"); }

    // Runs the action on the message; the failure, if any.
    std::optional<Exception> Print(const std::string& raw, const std::string& queue,
                                   const PrinterDevMode& settings = {}) {
        // Only the queue name and the device settings are filled in; the rest of the stored
        // settings keep their defaults.
        PrintAttachmentsSettings stored;
        stored.printername = ToWide(queue);
        stored.devmode = settings;
        PrintAttachments action(stored);
        // Kept in a member so a test can check the message after the action, for example its
        // selected part.
        message_ = tvtest::ParseText(raw);
        return printactions::RunAction(action, message_, config_);
    }

    // Only jobs whose data file was not present when the fixture was built count, so earlier runs
    // or neighbouring tests cannot satisfy a search.
    std::optional<printtest::CapturedJob> NewJob(const std::function<bool(const printtest::CapturedJob&)>& test) const {
        return printactions::NewJob(before_, test);
    }
    // With the default empty text, find returns 0 rather than npos, so the title alone decides.
    std::optional<printtest::CapturedJob> JobTitled(const std::string& title, const std::string& text = {}) const {
        return NewJob([&](const printtest::CapturedJob& job) {
            return job.info.at("title") == title && printtest::PdfText(job.data).find(text) != std::string::npos;
        });
    }
    // Compares the whole job file, so it only matches a job whose bytes arrived unchanged.
    std::optional<printtest::CapturedJob> JobHolding(const std::string& bytes) const {
        return NewJob([&](const printtest::CapturedJob& job) { return printtest::ReadFile(job.data) == bytes; });
    }

    tvtest::TempRoot root_;
    Config config_;
    std::shared_ptr<Message> message_;
    // Unique per test; put into page text or job titles so this test's jobs can be told apart.
    const std::string token_ = printtest::UniqueToken();
    // Initialised when the fixture is constructed, that is before the test body prints anything.
    const std::set<std::filesystem::path> before_ = printactions::JobsSoFar();
};

// A PDF, a TIFF, printer-ready bytes, a text file and a file without an extension go through one
// action call on one queue.
TEST_F(PrintAttachmentsTest, EachTypeTakesItsOwnWayToThePrinter) {
    const auto colour = printactions::ColourOf(token_);
    // Built with an explicit length of 7 so the NUL, escape and 0xff bytes all stay in the
    // attachment.
    const std::string printerReady = "%!PS " + token_ + std::string("\0\x1b\xff end", 7);
    const std::string raw = printactions::MultipartMessage(
        "Papers", "see attached",
        {{"Report.PDF", "application/pdf", printactions::TextPdf(token_)},
         {"Scan.TIF", "image/tiff",
          printtest::MakeTiff({{120, 80, static_cast<uint8_t>(colour.r), static_cast<uint8_t>(colour.g),
                                static_cast<uint8_t>(colour.b)}})},
         {"job.prn", "application/octet-stream", printerReady},
         {"notes.txt", "text/plain", "plain words"},
         {"readme", "application/octet-stream", "no type"}});

    // The stored settings reach pagespool: A5 paper.
    const auto a5 = PrinterDevMode::FromCupsOptions({{"media", "iso_a5_148x210mm"}});
    // The A5 setting must reach pagespool; the check at the TIFF job shows it did.
    const auto failure = Print(raw, printactions::Queue("TAVREL_CUPS_PDF_QUEUE"), a5);
    ASSERT_FALSE(failure) << ToNarrow(failure->GetMessage());
    EXPECT_EQ(message_->GetSelectedPart(), 0);
    // Log lines follow the order of the parts; the file named "readme", which has no extension, is
    // expected to produce no line.
    EXPECT_THAT(servicetest::LogTexts(),
                ElementsAre("Printing PDF attachment: Report.PDF", "Printing tiff attachment Scan.TIF",
                            "Direct printing attachment: job.prn", "Unsupported attachment type: txt"));

    // Matching the token in the PDF's text shows docspool printed this test's document, not one
    // with the same title.
    const auto pdf = JobTitled("Report.PDF", token_);
    ASSERT_TRUE(pdf) << "no docspool job showing " << token_;

    // The TIFF has no text, so its centre colour, derived from the token, identifies it.
    const auto tiff = NewJob([&](const printtest::CapturedJob& job) {
        return job.info.at("title") == "Scan.TIF" && colour.Near(printactions::CentreColour(job.data));
    });
    ASSERT_TRUE(tiff) << "no pagespool job in the test's colour";
    // A5 in points: 148 mm * 72 / 25.4 is about 420 and 210 mm about 595.
    EXPECT_EQ(printtest::PdfInfo(tiff->data, "Page size").substr(0, 9), "420 x 595");

    const auto printed = JobHolding(printerReady);
    ASSERT_TRUE(printed) << "the printer-ready attachment did not arrive unchanged";
    EXPECT_EQ(printed->info.at("title"), "job.prn");

    // Nothing of the TIFF or printer-ready printing is left behind; only the PDF's copy waits, alone
    // in a folder of its own.
    std::vector<std::string> left;
    // Walks the whole temporary folder, subfolders included, so a copy kept in a folder of its own
    // is still found.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PathFromWide(GetTempFolder()))) {
        if (entry.is_regular_file()) left.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(left, ElementsAre("Report.PDF"));
}

// Each attachment's job is titled after its file name in the mail, made safe: its last component,
// a control character as "_", at most 200 bytes of whole characters; a name in encoded words is
// decoded whole.
TEST_F(PrintAttachmentsTest, EachJobIsTitledByItsAttachmentsName) {
    const std::string tiff = printtest::MakeTiff({{20, 20, 0, 0, 0}});
    const std::string e = "\xC3\xA9";
    std::string longName;
    // 150 two-byte characters make 300 bytes; the expected title keeps 98 of them, 196 bytes, so
    // with ".prn" it is exactly 200 bytes, whereas 99 would make 202.
    for (int i = 0; i < 150; ++i) longName += e;
    // Each case pairs the name written in the mail with the title the job must get; the colon and
    // the encoded control character each become "_".
    const struct {
        const char* what;
        std::string fileName;
        std::string type;
        std::string bytes;
        std::string title;
    } cases[] = {
        {"PDF with a name in Cyrillic", "\xD0\xA1\xD1\x87\xD1\x91\xD1\x82 \xE2\x84\x96" "5.pdf", "application/pdf",
         printactions::TextPdf(token_ + "a"), "\xD0\xA1\xD1\x87\xD1\x91\xD1\x82 \xE2\x84\x96" "5.pdf"},
        {"PDF named in padded encoded words", "=?UTF-8?B?0JfQsNC60LDQtw==?= =?UTF-8?B?LnBkZg==?=", "application/pdf",
         printactions::TextPdf(token_ + "b"), "\xD0\x97\xD0\xB0\xD0\xBA\xD0\xB0\xD0\xB7.pdf"},
        {"TIFF with a colon", "Scan: page 1.tif", "image/tiff", tiff, "Scan_ page 1.tif"},
        {"TIFF named with folders", "../../scans/" + token_ + ".tiff", "image/tiff", tiff, token_ + ".tiff"},
        {"raw with a control character", "=?utf-8?q?job=01one.prn?=", "application/octet-stream", token_ + "c",
         "job_one.prn"},
        {"raw with a long name", longName + ".prn", "application/octet-stream", token_ + "d",
         longName.substr(0, 98 * e.size()) + ".prn"},
    };
    std::vector<Part> parts;
    // No content id is given, so every part is written as an attachment with a file name.
    for (const auto& c : cases) parts.push_back({c.fileName, c.type, c.bytes});
    const auto failure = Print(printactions::MultipartMessage("Names", "six files", parts),
                               printactions::Queue("TAVREL_CUPS_PDF_QUEUE"));
    ASSERT_FALSE(failure) << ToNarrow(failure->GetMessage());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each title is searched separately among the new jobs, so the order in which the jobs
        // arrive does not matter.
        EXPECT_TRUE(NewJob([&](const printtest::CapturedJob& job) { return job.info.at("title") == c.title; }))
            << "no job titled " << c.title;
    }
}

TEST_F(PrintAttachmentsTest, TwoPdfsOfOneNameGetTwoCopiesThatGoAtTheTick) {
    const std::string first = token_ + "a", second = token_ + "b";
    // Both parts carry the same file name; their texts differ so each job can be found on its own.
    const auto failure = Print(printactions::MultipartMessage("Twice", "two files",
                                                             {{"same.pdf", "application/pdf", printactions::TextPdf(first)},
                                                              {"same.pdf", "application/pdf", printactions::TextPdf(second)}}),
                               printactions::Queue("TAVREL_CUPS_PDF_QUEUE"));
    ASSERT_FALSE(failure) << ToNarrow(failure->GetMessage());
    EXPECT_TRUE(JobTitled("same.pdf", first));
    EXPECT_TRUE(JobTitled("same.pdf", second));

    const auto folder = PathFromWide(GetTempFolder());
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) copies.push_back(entry.path().filename().string());
    }
    // Both copies are still on disk after printing, and since they share a name they must lie in
    // separate folders.
    EXPECT_THAT(copies, ElementsAre("same.pdf", "same.pdf"));
    // Removes the deferred copies, after which nothing is left in the temporary folder.
    DeleteDeferredTempFiles();
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// One docspool failure: the attachment's bytes, the name of the peer setting that gives the queue,
// and the message expected from the action.
struct FailureCase {
    const char* name;
    std::string pdf;
    const char* queueSetting;
    const char* text;
};

TEST_F(PrintAttachmentsTest, DocspoolFailuresBecomeTheActionsFailure) {
    const std::vector<FailureCase> cases = {
        {"damaged", kDamagedPdf, "TAVREL_CUPS_PDF_QUEUE", "Error: Error reading PDF document. (368 actions)"},
        {"no PDF", "Dear reader, this is no PDF.", "TAVREL_CUPS_PDF_QUEUE", "Error: Unable to analyse PDF document. (374 actions)"},
        {"rejected", printactions::TextPdf(token_), "TAVREL_CUPS_REJECT_QUEUE", "Error: Error printing PDF document. (370 actions)"},
    };
    // Every pass parses the message again and builds a fresh action, so the cases do not share
    // state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = Print(printactions::MultipartMessage("Bad", "one file", {{"bad.pdf", "application/pdf", c.pdf}}),
                                   printactions::Queue(c.queueSetting));
        ASSERT_TRUE(failure);
        EXPECT_EQ(ToNarrow(failure->GetMessage()), c.text);
        // A failing print still leaves the selected part at 0.
        EXPECT_EQ(message_->GetSelectedPart(), 0);
    }
}

// Each failure is logged as it happens, naming the attachment; the attachments after it still
// print, and the first failure is the action's own.
TEST_F(PrintAttachmentsTest, AFailingAttachmentDoesNotStopTheOnesAfterIt) {
    const std::string after = "after " + token_;
    // A PDF that does not load, a TIFF that is no TIFF and printer-ready bytes, all on the working
    // queue.
    const auto failure = Print(printactions::MultipartMessage("Mixed", "three files",
                                                             {{"first.pdf", "application/pdf", kDamagedPdf},
                                                              {"second.tif", "image/tiff", "not a TIFF"},
                                                              {"after.prn", "application/octet-stream", after}}),
                               printactions::Queue("TAVREL_CUPS_PDF_QUEUE"));
    ASSERT_TRUE(failure);
    // The action reports the first failure, not the last.
    EXPECT_EQ(ToNarrow(failure->GetMessage()), "Error: Error reading PDF document. (368 actions)");
    const auto log = servicetest::LogTexts();
    // Two lines for each failing attachment, one as it starts and one for its failure, and one
    // line for the printer-ready file.
    ASSERT_EQ(log.size(), 5u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0], "Printing PDF attachment: first.pdf");
    EXPECT_EQ(log[1], "Attachment first.pdf failed: Error: Error reading PDF document. (368 actions)");
    EXPECT_EQ(log[2], "Printing tiff attachment second.tif");
    // pagespool's own reason, not its exit code read as a system error.
    EXPECT_THAT(log[3], HasSubstr("Attachment second.tif failed: pagespool ended with exit code 3: cannot open the TIFF file"));
    EXPECT_EQ(log[4], "Direct printing attachment: after.prn");
    // The attachment after both failures still reached the printer unchanged.
    EXPECT_TRUE(JobHolding(after));
}

// A TIFF that prints fine fails only because of the queue, so the failure comes from pagespool's
// printing step.
TEST_F(PrintAttachmentsTest, PagespoolFailuresCarryItsReason) {
    const std::string tiff = printtest::MakeTiff({{20, 20, 0, 0, 0}});
    const struct {
        const char* name;
        std::string queue;
        const char* reason;
        std::uint32_t code;
    } cases[] = {
        {"unknown printer", "no-such-printer", "Printer not found: no-such-printer", 4},
        {"refusing printer", printactions::Queue("TAVREL_CUPS_REJECT_QUEUE"), "the printer refused the job", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = Print(printactions::MultipartMessage("Scan", "one file", {{"scan.tif", "image/tiff", tiff}}),
                                   c.queue);
        ASSERT_TRUE(failure);
        // The message carries pagespool's exit code followed by its own reason.
        EXPECT_THAT(ToNarrow(failure->GetMessage()),
                    HasSubstr("pagespool ended with exit code " + std::to_string(c.code) + ": " + c.reason));
        // The exit code also becomes the failure's code, for example 4 for an unknown printer.
        EXPECT_EQ(failure->GetCode(), c.code);
        // pagespool's reason is one line, and it is expected to reach the message without a line
        // break.
        EXPECT_EQ(ToNarrow(failure->GetMessage()).find('\n'), std::string::npos);
    }
}

}  // namespace
