// Document over the fake device: page geometry, pages made on demand, the font stack as each page
// sees it, printing, and the failures of each step.
#include "TextPages.h"
#include "ExceptionWhere.h"
#include "base/Exception.h"
#include "service/print/Document.h"
#include "service/html/PrintWithDocument.h"
#include "support/FakeDevice.h"

#include <gtest/gtest.h>

namespace {

using platform::graphics::LogicalFont;
using platform::graphics::PageSetup;
using platform::graphics::Point;
using tvtest::DrawCommands;
using tvtest::FakeDevice;
using tvtest::FillCommand;
using tvtest::TextCommand;

// 1000 units is 10 mm, because the document works at 2540 units per inch, which is 100 per
// millimetre.
constexpr Margins kTenMillimetres{1000, 1000, 1000, 1000};


// Font switches are static state, so they are reset before and after each test. Open builds a
// Document on the fake printer through the device's opener. PageCalls returns the commands
// recorded for one page.
struct DocumentTest : ::testing::Test {
    std::shared_ptr<FakeDevice> device = FakeDevice::Make();
    void SetUp() override { Font::ResetSwitches(); }
    void TearDown() override { Font::ResetSwitches(); }
    std::unique_ptr<Document> Open(const Margins& margins = kTenMillimetres) {
        return std::make_unique<Document>(L"fake", margins, nullptr, device->Opener());
    }
    const DrawCommands& PageCalls(std::size_t page) const { return *device->Recordings().at(page)->commands; }
};

// The page rect is the paper less the margins on both sides: 21000 − 2000 = 19000 by 29700 − 2000
// = 27700. The printed frame takes the margins off twice, giving 17000 by 25700, and its origin
// lies at the margin corner.
TEST_F(DocumentTest, WorkedExampleGeometry) {
    // A4 as 21000 x 29700 with an unprintable border of 400 on every side.
    const auto document = Open();
    EXPECT_EQ(document->GetPhysicalPageSize(), (Size{21000, 29700}));
    EXPECT_EQ(document->GetPrintableMargins(), (Margins{400, 400, 400, 400}));
    EXPECT_EQ(document->GetMargins(), kTenMillimetres);
    EXPECT_EQ(document->GetPageRect(), (Rect{0, 0, 19000, 27700}));
    document->Print(999);
    ASSERT_EQ(device->Jobs().size(), 1u);
    const auto& page = device->Jobs()[0].pages.at(0);
    EXPECT_EQ(page.frame, (Rect{0, 0, 17000, 25700}));
    EXPECT_EQ(page.origin, (Point{1000, 1000})) << "the layout area's corner is 10 mm from the paper's";
}

// Each side takes the larger of its border and the 1000 margin, so 1200 and 1500 replace 1000 on
// two sides while 300 and 0 do not. The page rect loses 1500 + 1000 = 2500 across and 1200 + 1000
// = 2200 down, and the frame loses twice that.
TEST_F(DocumentTest, WiderBordersWinPerSideAndMoveTheOrigin) {
    device->paper = PageSetup{21000, 29700, 1200, 300, 1500, 0};
    const auto document = Open();
    EXPECT_EQ(document->GetMargins(), (Margins{1200, 1000, 1500, 1000}));
    EXPECT_EQ(document->GetPageRect(), (Rect{0, 0, 21000 - 2500, 29700 - 2200}));
    document->Print(1);
    EXPECT_EQ(device->Jobs().at(0).pages.at(0).origin, (Point{1500, 1200}))
        << "down by the top margin itself, not by it plus the border";
    EXPECT_EQ(device->Jobs()[0].pages[0].frame, (Rect{0, 0, 21000 - 5000, 29700 - 4400}));
}

// HORZRES is the width less the two horizontal borders, 500 + 490 = 990; VERTRES is the height
// less 504 + 500 = 1004.
TEST_F(DocumentTest, DeviceCapsDescribeThePaperIn2540Dpi) {
    device->paper = PageSetup{20990, 29704, 504, 500, 500, 490};
    const auto document = Open();
    EXPECT_EQ(document->GetDeviceCaps(PHYSICALWIDTH), 20990);
    EXPECT_EQ(document->GetDeviceCaps(PHYSICALHEIGHT), 29704);
    EXPECT_EQ(document->GetDeviceCaps(PHYSICALOFFSETX), 500);
    EXPECT_EQ(document->GetDeviceCaps(PHYSICALOFFSETY), 504);
    EXPECT_EQ(document->GetDeviceCaps(HORZRES), 20990 - 990);
    EXPECT_EQ(document->GetDeviceCaps(VERTRES), 29704 - 1004);
    EXPECT_EQ(document->GetDeviceCaps(LOGPIXELSX), 2540);
    EXPECT_EQ(document->GetPrintableMargins(), (Margins{504, 500, 500, 490}));
}

TEST_F(DocumentTest, AnEmptyDocumentPrintsOnePage) {
    // Print with nothing drawn still starts a job with the default title, sends one empty page and
    // ends the job.
    Open()->Print(999);
    ASSERT_EQ(device->Jobs().size(), 1u);
    const auto& job = device->Jobs()[0];
    EXPECT_EQ(job.title, L"Tavrel Message");
    EXPECT_TRUE(job.ended);
    ASSERT_EQ(job.pages.size(), 1u);
    EXPECT_TRUE(job.pages[0].commands.empty());
}

TEST_F(DocumentTest, LastPageChoosesThePagesPrinted) {
    // lastPage caps the pages printed. 0 or less starts no job, 1 and 2 print that many of the
    // three pages, and 3 or more prints all three.
    for (const int lastPage : {0, -1, 1, 2, 3, 999}) {
        device = FakeDevice::Make();
        const auto document = Open();
        document->SetCurrentPage(2);
        document->FillRect({0, 0, 1, 1}, Brush());  // makes pages 1 to 3
        ASSERT_EQ(document->GetPageCount(), 3u);
        document->Print(lastPage);
        const std::size_t expected = lastPage <= 0 ? 0 : std::min(lastPage, 3);
        if (expected == 0) {
            EXPECT_TRUE(device->Jobs().empty()) << "no job for last page " << lastPage;
        } else {
            ASSERT_EQ(device->Jobs().size(), 1u);
            EXPECT_EQ(device->Jobs()[0].pages.size(), expected) << "last page " << lastPage;
            EXPECT_TRUE(device->Jobs()[0].ended);
        }
    }
}

TEST_F(DocumentTest, EachPageKeepsTheFontAndColourItWasGiven) {
    const auto document = Open();
    const LogicalFont normal{L"Times New Roman", 350};
    const LogicalFont big{L"Arial", 950};
    document->DrawText(L"a", {0, 0, 5000, 5000}, 0);

    const auto arial = std::make_shared<Font>(document->GetFontList(), L"Arial", Colour(L"red"), L"7");
    // After this push, text on the current page uses Arial at 950, recorded in colour 0x0000FF.
    document->PushFont(arial);
    document->DrawText(L"b", {0, 0, 5000, 5000}, 0);
    document->NewPage();  // page 2 gets the current font and its colour
    document->SetBold(true);
    document->DrawText(L"c", {0, 0, 5000, 5000}, 0);
    // Back on page 1 the font selected there is still the regular one: the bold re-creation made
    // a new handle that only page 2 selected.
    document->SetCurrentPage(0);
    document->DrawText(L"d", {0, 0, 5000, 5000}, 0);
    document->PopFont();
    document->PopFont();  // one font left: nothing happens
    document->DrawText(L"e", {0, 0, 5000, 5000}, 0);

    LogicalFont bold = big;
    bold.weight = 700;
    // Page 1 keeps the handles it selected: the bold version reached only page 2, and after the
    // pops the first font is back.
    EXPECT_EQ(PageCalls(0), (DrawCommands{TextCommand{normal, 0x000000, "a", {0, 0}, {}},
                                       TextCommand{big, 0x0000FF, "b", {0, 0}, {}},
                                       TextCommand{big, 0x0000FF, "d", {0, 0}, {}},
                                       TextCommand{normal, 0x000000, "e", {0, 0}, {}}}));
    EXPECT_EQ(PageCalls(1), (DrawCommands{TextCommand{bold, 0x0000FF, "c", {0, 0}, {}}}));
    EXPECT_EQ(document->GetCurrentFont()->GetFace(), L"Times New Roman");
}

TEST_F(DocumentTest, RestoringTheFontStateSelectsTheSavedFontOnTheNewPage) {
    const auto document = Open();
    // The state saved here is restored on page 2 after NewPage, so the height goes from the
    // Courier font's 250 back to 350.
    document->SaveFontState();
    document->PushFont(std::make_shared<Font>(document->GetFontList(), L"Courier New", Colour(L"blue"), L"1"));
    document->NewPage();
    EXPECT_EQ(document->GetTextHeight(), 250);
    document->RestoreFontState();
    EXPECT_EQ(document->GetTextHeight(), 350);
    EXPECT_EQ(document->GetCurrentFont()->GetFace(), L"Times New Roman");
    // The colour is not set again: the moved child starts in the colour the page had.
    document->DrawText(L"x", {0, 0, 1000, 1000}, 0);
    EXPECT_EQ(PageCalls(1), (DrawCommands{TextCommand{{L"Times New Roman", 350}, 0xFF0000, "x", {0, 0}, {}}}));
}

TEST_F(DocumentTest, PagesAreMadeWhenSomethingGoesThere) {
    const auto document = Open();
    EXPECT_EQ(document->GetPageCount(), 1u) << "page 1 exists from construction";
    document->SetCurrentPage(4);
    EXPECT_EQ(document->GetPageCount(), 1u) << "setting the page only stores the index";
    document->SetLineWidth(26);
    document->SetLineBrush(Brush(0x00FF00));
    // With line width 26, an HLine at 10,20 of length 300 fills 10..310 by 20..46, and a VLine
    // fills 10..36 by 20..320.
    document->DrawHLine(10, 20, 300);
    document->DrawVLine(10, 20, 300);
    // The arguments 1, 2, 3, 4 arrive in the recorded rectangle as 1, 3, 2, 4.
    document->FillRectangle(1, 2, 3, 4, Brush::Gray());
    EXPECT_EQ(document->GetPageCount(), 5u);
    EXPECT_EQ(PageCalls(4), (DrawCommands{FillCommand{{10, 20, 310, 46}, 0x00FF00}, FillCommand{{10, 20, 36, 320}, 0x00FF00},
                                       FillCommand{{1, 3, 2, 4}, 0x808080}}));
    // Drawing on index 4 made pages 1 to 5, and the ones never drawn on stay empty.
    EXPECT_TRUE(PageCalls(3).empty());
}

TEST_F(DocumentTest, StoredSettingsReachThePrinter) {
    // Stored settings reach the opener as CUPS options; a Document built with nullptr passes an
    // empty option list.
    const PrinterDevMode settings = PrinterDevMode::FromCupsOptions({{"media", "iso_a5_148x210mm"}});
    const Document stored(L"tavrel-pdf", kTenMillimetres, &settings, device->Opener());
    const Document defaults(L"tavrel-pdf", kTenMillimetres, nullptr, device->Opener());
    ASSERT_EQ(device->Opened().size(), 2u);
    EXPECT_EQ(device->Opened()[0].first, "tavrel-pdf");
    EXPECT_EQ(device->Opened()[0].second, (std::vector<platform::print::PrintOption>{{"media", "iso_a5_148x210mm"}}));
    EXPECT_TRUE(device->Opened()[1].second.empty());
}

TEST_F(DocumentTest, ConstructionFailures) {
    // A null or empty printer name throws before any printer is opened; a failing open keeps the
    // device's error code.
    for (const wchar_t* name : {static_cast<const wchar_t*>(nullptr), L""}) {
        try {
            const Document document(name, kTenMillimetres, nullptr, device->Opener());
            ADD_FAILURE() << "no printer name must throw";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetMessage(), L"Error: NULL Printer name (49 document)");
        }
    }
    EXPECT_TRUE(device->Opened().empty());
    device->openError = platform::errors::kPrinterNotFound;
    try {
        Open();
        FAIL() << "a printer that cannot be opened must throw";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), platform::errors::kPrinterNotFound);
        EXPECT_EQ(Where(e), "(68 document)");
    }
}

// Each case makes one step of printing a two-page document fail. After the job has started, a
// failure cancels it and leaves it un-ended; a failed Start leaves no job at all.
TEST_F(DocumentTest, AFailingStepCancelsTheJob) {
    const struct {
        FakeDevice::Step step;
        int occurrence;
        const char* where;
        bool jobMade;
    } cases[] = {
        {FakeDevice::Step::Start, 1, "(96 document)", false},
        {FakeDevice::Step::StartPage, 2, "(109 document)", true},
        {FakeDevice::Step::Close, 2, "(38 document)", true},
        {FakeDevice::Step::PlayPage, 1, "(126 document)", true},
        {FakeDevice::Step::EndPage, 2, "(131 document)", true},
        {FakeDevice::Step::End, 1, "(137 document)", true},
    };
    for (const auto& c : cases) {
        device = FakeDevice::Make();
        const auto document = Open();
        document->NewPage();
        device->FailAt(c.step, c.occurrence, platform::errors::kPrinterJobFailed);
        try {
            document->Print(999);
            ADD_FAILURE() << c.where << " did not throw";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetCode(), platform::errors::kPrinterJobFailed);
            EXPECT_EQ(Where(e), c.where);
        }
        if (c.jobMade) {
            ASSERT_EQ(device->Jobs().size(), 1u) << c.where;
            EXPECT_TRUE(device->Jobs()[0].cancelled) << c.where;
            EXPECT_FALSE(device->Jobs()[0].ended) << c.where;
        } else {
            EXPECT_TRUE(device->Jobs().empty()) << c.where;
        }
    }
}

TEST_F(DocumentTest, TwoCopiesGiveIdenticalPages) {
    TextPages tree({L"one", L"two", L"three"});
    // Printing the same tree twice gives identical pages; the third call's last page of 2 keeps
    // only two of the three pages.
    PrintWithDocument(tree, L"fake", nullptr, 999, device->Opener());
    PrintWithDocument(tree, L"fake", nullptr, 999, device->Opener());
    ASSERT_EQ(device->Jobs().size(), 2u);
    ASSERT_EQ(device->Jobs()[0].pages.size(), 3u);
    EXPECT_EQ(device->Jobs()[0].pages, device->Jobs()[1].pages);
    EXPECT_EQ(device->Jobs()[0].pages[2].commands,
              (DrawCommands{TextCommand{{L"Times New Roman", 350}, 0, "three", {0, 0}, {}}}));

    PrintWithDocument(tree, L"fake", nullptr, 2, device->Opener());
    EXPECT_EQ(device->Jobs().at(2).pages.size(), 2u);
}

TEST_F(DocumentTest, PrintWithDocumentLetsFailuresThrough) {
    TextPages tree({L"one"});
    // A failure inside PrintWithDocument is passed on to the caller, and the job is still
    // cancelled.
    device->FailAt(FakeDevice::Step::EndPage, 1, platform::errors::kPrinterJobFailed);
    EXPECT_THROW(PrintWithDocument(tree, L"fake", nullptr, 999, device->Opener()), Exception);
    ASSERT_EQ(device->Jobs().size(), 1u);
    EXPECT_TRUE(device->Jobs()[0].cancelled);
}

}  // namespace
