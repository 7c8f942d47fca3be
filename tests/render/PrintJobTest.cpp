// Documents printed through the test CUPS server (scripts/peers/cups.sh): the job, its pages,
// paper and margins as the captured PDF shows them, and clean failures.
#include "../docspool/PrintTestSupport.h"
#include "TextPages.h"
#include "ExceptionWhere.h"
#include "base/Exception.h"
#include "base/SystemErrorText.h"
#include "service/print/Document.h"
#include "service/html/PrintWithDocument.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Job units are 0.01 mm, and an inch is both 2540 units and 72 points, so units times this
// constant gives points; for example, 1500 units (15 mm) come to 42.52 pt.
constexpr double kJobPointsPerUnit = 72.0 / 2540.0;

// Widens the setting one byte to one character, so only an ASCII queue name keeps its spelling.
std::wstring Queue(const char* setting) {
    const std::string name = tvtest::PeerSetting(setting);
    return std::wstring(name.begin(), name.end());
}


// The printer's own job under another title, failing at the end of the second page, after the
// first page has gone to the print server.
class FailingJob : public platform::graphics::IPrintJob {
public:
    FailingJob(std::unique_ptr<platform::graphics::IPrintJob> job, std::wstring title)
        : job_(std::move(job)), title_(std::move(title)) {}
    // The title passed in is ignored and title_ is used instead, which is the title JobState later
    // looks the job up by.
    platform::Result<void> Start(std::wstring_view) override { return job_->Start(title_); }
    platform::Result<void> StartPage() override { return job_->StartPage(); }
    platform::Result<void> PlayPage(const platform::graphics::IRecording& page, platform::graphics::Point origin) override {
        return job_->PlayPage(page, origin);
    }
    platform::Result<void> EndPage() override {
        // pages_ counts calls. The first EndPage is forwarded. The second returns kDrawingFailed
        // without ending the inner job's page.
        if (++pages_ == 2) return platform::SystemError(platform::errors::kDrawingFailed);
        return job_->EndPage();
    }
    platform::Result<void> End() override { return job_->End(); }

private:
    std::unique_ptr<platform::graphics::IPrintJob> job_;
    std::wstring title_;
    int pages_ = 0;
};

// Forwards every call to the real printer except NewJob. That job is wrapped in a FailingJob under
// the given title, so paper, fonts and recordings stay the queue's own.
class FailingPrinter : public platform::graphics::IDevice {
public:
    FailingPrinter(std::shared_ptr<platform::graphics::IDevice> printer, std::wstring title)
        : printer_(std::move(printer)), title_(std::move(title)) {}
    platform::graphics::PageSetup GetPageSetup() const override { return printer_->GetPageSetup(); }
    std::vector<std::wstring> GetFontFamilies() override { return printer_->GetFontFamilies(); }
    std::unique_ptr<platform::graphics::IPageRecorder> RecordPage(const platform::graphics::Rect& frame) override {
        return printer_->RecordPage(frame);
    }
    std::unique_ptr<platform::graphics::IPrintJob> NewJob() override {
        return std::make_unique<FailingJob>(printer_->NewJob(), title_);
    }

private:
    std::shared_ptr<platform::graphics::IDevice> printer_;
    std::wstring title_;
};

// The print server's state of the job with this title on the queue; 0 when it has none.
int JobState(const std::string& queue, const std::string& title) {
    cups_job_t* jobs = nullptr;
    // With myjobs 0 and CUPS_WHICHJOBS_ALL, this lists every user's jobs on the queue, finished
    // ones included. A job that was made and then cancelled or aborted would still be found.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    int state = 0;
    for (int i = 0; i < count; ++i) {
        // Untitled jobs are skipped. When several jobs carry the title, the last one listed
        // decides the state.
        if (jobs[i].title && title == jobs[i].title) state = jobs[i].state;
    }
    cupsFreeJobs(count, jobs);
    return state;
}

class PrintJobTest : public ::testing::Test {
protected:
    // The bold, italic and underline switches are process-wide, so a switch left on by an earlier
    // test would change the fonts here.
    void SetUp() override { Font::ResetSwitches(); }

    // Each test object gets its own token, and Word puts it before a suffix. This tells this
    // test's words from those of other tests or runs on the same server.
    const std::string token = printtest::UniqueToken();
    std::wstring Word(const char* suffix) const { return ToWide(token + suffix); }

    // The job of this test: titled "Tavrel Message", with the test's token on its first page.
    std::optional<printtest::CapturedJob> OurJob() const {
        // Every page's word starts with the token, so searching page 1 is enough to tell this job
        // from others titled the same.
        return printtest::WaitForJob([&](const printtest::CapturedJob& job) {
            return job.info.at("title") == "Tavrel Message" &&
                   printtest::PdfText(job.data, 1).find(token) != std::string::npos;
        });
    }
};

TEST_F(PrintJobTest, PagesMakeOneJobAtScaleOne) {
    TextPages tree({Word("one"), Word("two"), Word("three")});
    const std::wstring queue = Queue("TAVREL_CUPS_PDF_QUEUE");
    // The last argument is the last page to print. 999 is past all three pages, so all of them go
    // out; LastPageAndStoredPaper passes 2 and gets two.
    PrintWithDocument(tree, queue.c_str(), nullptr, 999);

    const auto job = OurJob();
    ASSERT_TRUE(job) << "no captured job with " << token;
    EXPECT_EQ(printtest::PdfInfo(job->data, "Pages"), "3");
    // Only the first nine characters are compared, so anything printed after the size in points is
    // ignored.
    EXPECT_EQ(printtest::PdfInfo(job->data, "Page size").substr(0, 9), "595 x 842") << "A4, the queue's default";
    // print-scaling=none keeps the server from fitting the page to the paper, which the positions
    // checked below depend on.
    EXPECT_NE(job->info.at("options").find("print-scaling=none"), std::string::npos) << job->info.at("options");
    for (const auto& [page, word] : {std::pair{1, "one"}, std::pair{2, "two"}, std::pair{3, "three"}}) {
        const auto words = printtest::PdfWords(job->data, page);
        ASSERT_EQ(words.size(), 1u) << "page " << page;
        EXPECT_EQ(words[0].text, token + word);
        // The layout area's corner is 10 mm (28.35 pt) from the paper's left and top edges.
        EXPECT_NEAR(words[0].xMin, 1000 * kJobPointsPerUnit, 0.1) << "page " << page;
        EXPECT_NEAR(words[0].yMin, 1000 * kJobPointsPerUnit, 0.3) << "page " << page;
    }
}

TEST_F(PrintJobTest, LastPageAndStoredPaper) {
    TextPages tree({Word("one"), Word("two"), Word("three")});
    const std::wstring queue = Queue("TAVREL_CUPS_PDF_QUEUE");
    // The stored settings ask for A5 paper, which is 420 x 595 pt.
    const PrinterDevMode a5 = PrinterDevMode::FromCupsOptions({{"media", "iso_a5_148x210mm"}});
    PrintWithDocument(tree, queue.c_str(), &a5, 2);

    const auto job = OurJob();
    ASSERT_TRUE(job) << "no captured job with " << token;
    EXPECT_EQ(printtest::PdfInfo(job->data, "Pages"), "2");
    EXPECT_EQ(printtest::PdfInfo(job->data, "Page size").substr(0, 9), "420 x 595") << "A5";
    EXPECT_NE(job->info.at("options").find("media=iso_a5_148x210mm"), std::string::npos) << job->info.at("options");
}

TEST_F(PrintJobTest, UnsupportedSettingsAreDroppedAndLandscapeTurnsThePage) {
    TextPages tree({Word("turned")});
    const std::wstring queue = Queue("TAVREL_CUPS_PDF_QUEUE");
    // The unknown media and the invalid sides value are not sent. Orientation 4 (landscape) turns
    // the pages instead of being passed on.
    const PrinterDevMode settings = PrinterDevMode::FromCupsOptions(
        {{"media", "oe_bogus_1x1in"}, {"sides", "sideways"}, {"orientation-requested", "4"}});
    PrintWithDocument(tree, queue.c_str(), &settings, 999);

    const auto job = OurJob();
    ASSERT_TRUE(job) << "no captured job with " << token;
    const std::string options = job->info.at("options");
    EXPECT_EQ(options.find("bogus"), std::string::npos) << options;
    EXPECT_EQ(options.find("sideways"), std::string::npos) << options;
    EXPECT_EQ(options.find("orientation-requested"), std::string::npos) << "the pages are turned already";
    // The landscape page goes onto the A4 sheet turned a quarter counter-clockwise, still 1:1: its
    // top-left corner is at the sheet's bottom-left, 10 mm in from both edges.
    EXPECT_EQ(printtest::PdfInfo(job->data, "Page size").substr(0, 9), "595 x 842");
    const auto words = printtest::PdfWords(job->data, 1);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_NEAR(words[0].xMin, 1000 * kJobPointsPerUnit, 0.3);
    // y is measured down from the sheet's top, and the turned word ends near the bottom: 842 -
    // 28.35 = 813.65 pt.
    EXPECT_NEAR(words[0].yMax, 842 - 1000 * kJobPointsPerUnit, 0.3);
}

TEST_F(PrintJobTest, PaperAndBordersComeFromTheQueue) {
    const std::wstring pdfQueue = Queue("TAVREL_CUPS_PDF_QUEUE");
    const std::wstring wideQueue = Queue("TAVREL_CUPS_WIDE_QUEUE");
    const std::wstring rawQueue = Queue("TAVREL_CUPS_RAW_QUEUE");
    const Margins tenMillimetres{1000, 1000, 1000, 1000};

    // The queue's media-default is A4; its borders as CUPS reports them in 0.01 mm.
    Document pdf(pdfQueue.c_str(), tenMillimetres, nullptr);
    // These are the queue's own figures, a little off the exact A4 of 21000 x 29700 that the raw
    // queue gets below.
    EXPECT_EQ(pdf.GetPhysicalPageSize(), (Size{20990, 29704}));
    EXPECT_EQ(pdf.GetPrintableMargins(), (Margins{504, 500, 500, 490}));
    // Every border is under 1000, so the requested 10 mm margins stand.
    EXPECT_EQ(pdf.GetMargins(), tenMillimetres);

    Document wide(wideQueue.c_str(), tenMillimetres, nullptr);
    EXPECT_EQ(wide.GetMargins(), (Margins{1500, 1500, 1500, 1500})) << "15 mm borders win over 10 mm margins";
    // The page rect is the paper less 1500 units on each side, for example 20990 - 3000 = 17990
    // wide.
    EXPECT_EQ(wide.GetPageRect(), (Rect{0, 0, 20990 - 3000, 29704 - 3000}));

    // A raw queue knows no paper: A4 without a border, whatever is stored.
    const PrinterDevMode a5 = PrinterDevMode::FromCupsOptions({{"media", "iso_a5_148x210mm"}});
    Document raw(rawQueue.c_str(), tenMillimetres, &a5);
    EXPECT_EQ(raw.GetPhysicalPageSize(), (Size{21000, 29700}));
    EXPECT_EQ(raw.GetPrintableMargins(), (Margins{0, 0, 0, 0}));

    // Landscape turns the paper and its borders.
    const PrinterDevMode landscape = PrinterDevMode::FromCupsOptions({{"orientation-requested", "4"}});
    Document turned(pdfQueue.c_str(), tenMillimetres, &landscape);
    // Width and height swap, and the same four border values move to other sides.
    EXPECT_EQ(turned.GetPhysicalPageSize(), (Size{29704, 20990}));
    EXPECT_EQ(turned.GetPrintableMargins(), (Margins{500, 490, 500, 504}));
}

TEST_F(PrintJobTest, WideBordersMoveTheText) {
    TextPages tree({Word("wide")});
    const std::wstring queue = Queue("TAVREL_CUPS_WIDE_QUEUE");
    // The corner is expected at 1500 units (42.52 pt), so the wider border replaces the 10 mm seen
    // on the PDF queue rather than adding to it.
    PrintWithDocument(tree, queue.c_str(), nullptr, 999);
    const auto job = OurJob();
    ASSERT_TRUE(job) << "no captured job with " << token;
    const auto words = printtest::PdfWords(job->data, 1);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_NEAR(words[0].xMin, 1500 * kJobPointsPerUnit, 0.1);
    EXPECT_NEAR(words[0].yMin, 1500 * kJobPointsPerUnit, 0.3) << "T from the paper's top edge, the border not added";
}

TEST_F(PrintJobTest, UnknownAndRefusingPrintersFailWithoutAJob) {
    TextPages tree({Word("never")});
    try {
        PrintWithDocument(tree, L"no-such-printer", nullptr, 999);
        FAIL() << "an unknown printer must fail";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), platform::errors::kPrinterNotFound);
        // The message is the text, then the code in decimal, then the line and source file in
        // brackets.
        EXPECT_EQ(e.GetMessage(), L"Printer not found: no-such-printer 268435472 (68 document)");
    }
    const std::wstring reject = Queue("TAVREL_CUPS_REJECT_QUEUE");
    try {
        PrintWithDocument(tree, reject.c_str(), nullptr, 999);
        FAIL() << "a queue that refuses jobs must fail";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), platform::errors::kPrinterNotAcceptingJobs);
        EXPECT_EQ(Where(e), "(96 document)");
    }
    // rfind at position 0 only tests for a prefix, so no captured file may start with
    // tavrel-reject.
    for (const auto& job : printtest::CapturedJobs()) {
        EXPECT_EQ(job.data.filename().string().rfind("tavrel-reject", 0), std::string::npos) << job.data;
    }
}

// The server makes a job only of a whole document: one that fails on its second page leaves none.
TEST_F(PrintJobTest, AJobThatFailsWhilePrintingLeavesNoJob) {
    const std::string queue = tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE");
    // Unlike OurJob's fixed title, this one holds the token, so the server and the captured jobs
    // can be searched for it.
    const std::string title = token + " failed";
    TextPages tree({Word("one"), Word("two"), Word("three")});
    // Stands in for the Document's device opener: the real device is opened with the same options
    // and wrapped. An error in opening is returned unchanged.
    const auto open = [&](const std::string& printer, const std::vector<platform::print::PrintOption>& options)
        -> platform::Result<std::shared_ptr<platform::graphics::IDevice>> {
        auto device = platform::print::OpenPrinterDevice(printer, options);
        if (!device) return device.GetError();
        return std::shared_ptr<platform::graphics::IDevice>(
            std::make_shared<FailingPrinter>(std::move(*device), ToWide(title)));
    };
    {
        // The Document lives only in this block, so it is destroyed before the server is asked
        // about the job.
        Document document(ToWide(queue).c_str(), Margins{1000, 1000, 1000, 1000}, nullptr, open);
        const Rect area = document.GetPageRect();
        // Layout, page choice and drawing are done here by hand, in the order PrintWithDocument
        // has no place for a custom opener.
        tree.Layout(&document, &area, area.bottom, area.right);
        document.SetCurrentPage(0);
        tree.Draw(&document);
        try {
            // 999 covers all three pages, but the job fails at the end of page two, after page one
            // has gone out.
            document.Print(999);
            FAIL() << "the second page fails";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetCode(), platform::errors::kDrawingFailed);
            EXPECT_EQ(Where(e), "(131 document)");
        }
    }
    EXPECT_EQ(JobState(queue, title), 0) << "a job was made of the unfinished document";

    // A job printed afterwards arrives; the failed one never does.
    TextPages after({Word("after")});
    // Jobs arrive in order, so once this later job is captured, the failed one would have arrived
    // too.
    PrintWithDocument(after, ToWide(queue).c_str(), nullptr, 999);
    ASSERT_TRUE(OurJob());
    for (const auto& job : printtest::CapturedJobs()) {
        EXPECT_NE(job.info.at("title"), title) << "part of a failed job printed";
    }
}

}  // namespace
