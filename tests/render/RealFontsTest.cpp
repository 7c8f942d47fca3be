// The installed fonts as the renderer sees them, and pages drawn with them into a PDF file: the
// Windows core names, metrics from the faces' tables, no ligatures or kerning, where a word may
// break, and where text, fills and pictures land on the paper.
#include "../docspool/PrintTestSupport.h"
#include "base/Exception.h"
#include "platform/graphics/FontEngine.h"
#include "platform/graphics/GraphemeStarts.h"
#include "platform/graphics/PdfFileDevice.h"
#include "service/print/Document.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using platform::graphics::FontEngine;
using platform::graphics::LogicalFont;
using platform::graphics::PageSetup;

constexpr double kFontPointsPerUnit = 72.0 / 2540.0;

TEST(RealFonts, CoreNamesResolveToLiberation) {
    FontEngine fonts;
    const auto families = fonts.Families();
    for (const auto& [name, face] : {std::pair{L"Times New Roman", L"Liberation Serif"},
                                     std::pair{L"Arial", L"Liberation Sans"},
                                     std::pair{L"Courier New", L"Liberation Mono"}}) {
        EXPECT_EQ(std::count(families.begin(), families.end(), std::wstring(name)), 1) << ToNarrow(name);
        EXPECT_EQ(std::count(families.begin(), families.end(), std::wstring(face)), 1) << ToNarrow(face);
        EXPECT_EQ(fonts.FaceFamily({name, 423}), face);
    }
    // A face with several family names is listed under each of them, never as "A,B".
    EXPECT_TRUE(std::none_of(families.begin(), families.end(),
                             [](const std::wstring& family) { return family.find(L',') != std::wstring::npos; }));
}

TEST(RealFonts, MetricsComeFromTheFacesTables) {
    FontEngine fonts;
    // Cell 423: the em is 423 x unitsPerEm / (winAscent + winDescent).
    const struct {
        const wchar_t* face;
        int em, ascent, descent, externalLeading;
    } cases[] = {
        {L"Times New Roman", 382, 340, 83, 16},  // 2048 / (1825 + 443), lineGap 87
        {L"Arial", 379, 343, 80, 12},            // 2048 / (1854 + 434), lineGap 67
        {L"Courier New", 373, 311, 112, 0},      // 2048 / (1705 + 615), lineGap 0
    };
    for (const auto& c : cases) {
        const auto metrics = fonts.Metrics({c.face, 423});
        EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent) << ToNarrow(c.face);
        EXPECT_NEAR(metrics.tmHeight, 423, 1) << ToNarrow(c.face);
        EXPECT_NEAR(metrics.tmAscent, c.ascent, 1) << ToNarrow(c.face);
        EXPECT_NEAR(metrics.tmDescent, c.descent, 1) << ToNarrow(c.face);
        EXPECT_NEAR(metrics.tmExternalLeading, c.externalLeading, 1) << ToNarrow(c.face);
        EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, c.em, 1) << ToNarrow(c.face);
        EXPECT_EQ(fonts.Extent({c.face, 423}, L"Wolf").cy, metrics.tmHeight);
    }
    EXPECT_EQ(fonts.Metrics({L"Times New Roman", 950}).tmHeight, 950);
}

TEST(RealFonts, NoLigaturesNoKerningSpacesCount) {
    FontEngine fonts;
    for (const wchar_t* face : {L"Times New Roman", L"Arial"}) {
        const LogicalFont font{face, 423};
        EXPECT_EQ(fonts.GlyphCount(font, L"fi"), 2) << ToNarrow(face);
        EXPECT_EQ(fonts.GlyphCount(font, L"ffl"), 3) << ToNarrow(face);
        const int a = fonts.Extent(font, L"A").cx, v = fonts.Extent(font, L"V").cx;
        EXPECT_NEAR(fonts.Extent(font, L"AV").cx, a + v, 1) << ToNarrow(face);
        const int space = fonts.Extent(font, L" ").cx;
        EXPECT_GT(space, 0);
        EXPECT_NEAR(fonts.Extent(font, L"a ").cx, fonts.Extent(font, L"a").cx + space, 1) << "a trailing space counts";
        EXPECT_NEAR(fonts.Extent(font, L"AT&T").cx, 2 * fonts.Extent(font, L"T").cx + a + fonts.Extent(font, L"&").cx,
                    2);
    }
    // Bold is wider; underline does not change the width.
    const int regular = fonts.Extent({L"Arial", 423}, L"Wolf").cx;
    EXPECT_GT(fonts.Extent({L"Arial", 423, 700}, L"Wolf").cx, regular);
    EXPECT_EQ(fonts.Extent({L"Arial", 423, 400, false, true}, L"Wolf").cx, regular);
}

TEST(RealFonts, LongTextsAreMeasuredWithoutWrappingAndCappedAtTenMetres) {
    // 1/1024 units of "&" (about 3 mm) pass 2^31 after about 7000 of them.
    FontEngine fonts;
    const LogicalFont font{L"Times New Roman", 423};
    const int one = fonts.Extent(font, L"&").cx;
    ASSERT_GT(one, 200);
    const std::size_t fitting = 900000 / static_cast<std::size_t>(one);  // 9 m
    // One "&" is rounded to whole units; the long text is not.
    EXPECT_NEAR(fonts.Extent(font, std::wstring(fitting, L'&')).cx, static_cast<double>(fitting) * one, fitting / 2.0);
    for (const std::size_t count : {std::size_t{8000}, std::size_t{20000}}) {
        EXPECT_EQ(fonts.Extent(font, std::wstring(count, L'&')).cx, 1000000) << count;
    }
}

// Where a word may be broken: before each character a reader sees as one, never inside a letter
// with its accents, an emoji sequence, a flag or a line break written as CR LF.
TEST(RealFonts, GraphemeClustersStartWhereAWordMayBreak) {
    using Starts = std::vector<std::uint32_t>;
    const struct {
        const char* name;
        std::wstring text;
        Starts starts;
    } cases[] = {
        {"letters", L"abc", {0, 1, 2}},
        {"a combining accent", L"e\u0301x", {0, 2}},
        {"an emoji family", L"\U0001F468\u200D\U0001F469\u200D\U0001F467x", {0, 5}},
        {"two flags", L"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", {0, 2}},
        {"CR LF", L"a\r\nb", {0, 1, 3}},
        {"nothing", L"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::graphics::GraphemeStarts(c.text), c.starts) << c.name;
}

// A long text is laid out only as far as it is measured and drawn: what passes 10 m in a
// left-to-right line, whatever follows, measures 10 m; one that stays narrower, or whose line the
// right-to-left text after a neutral start turns, is measured whole as before.
TEST(RealFonts, LongTextsMeasureAsTheirWholeLine) {
    FontEngine fonts;
    const LogicalFont font{L"Times New Roman", 423}, tiny{L"Times New Roman", 20};
    const int one = fonts.Extent(tiny, L"&").cx;
    ASSERT_GT(one, 5);
    const std::size_t fitting = 900000 / static_cast<std::size_t>(one);
    ASSERT_GT(fitting, 3 * 16384u);
    std::wstring hebrew;
    for (int i = 0; i < 30000; ++i) hebrew += L"\u05D0\u05D1 ";
    const struct {
        const char* name;
        LogicalFont font;
        std::wstring text;
        int expected;
    } cases[] = {
        {"words past 10 m", font, [] {
             std::wstring text;
             while (text.size() < 300000) text += L"Lorem\u00A0ipsum\u00A0dolor\u00A0";
             return text;
         }(), 1000000},
        {"neutral past 10 m", font, std::wstring(200000, L'&'), 1000000},
        {"left to right, then right to left", font, std::wstring(60000, L'x') + hebrew, 1000000},
        {"neutral start of a right-to-left line", font, std::wstring(8000, L'-') + hebrew, 1000000},
        {"long but under 10 m", tiny, std::wstring(fitting, L'&'), -1},
    };
    for (const auto& c : cases) {
        const int width = fonts.Extent(c.font, c.text).cx;
        if (c.expected > 0) {
            EXPECT_EQ(width, c.expected) << c.name;
        } else {
            EXPECT_NEAR(width, static_cast<double>(c.text.size()) * one, c.text.size() / 2.0) << c.name;
        }
    }
}

// Opens the PDF-file device whatever printer is named.
platform::print::DeviceOpener OpenerOf(std::shared_ptr<platform::graphics::IDevice> device) {
    return [device](const std::string&, const std::vector<platform::print::PrintOption>&) {
        return platform::Result<std::shared_ptr<platform::graphics::IDevice>>(device);
    };
}

struct PdfFilePage : ::testing::Test {
    tvtest::TempDir dir;
    std::filesystem::path pdf = dir.Path() / "page.pdf";
    void SetUp() override { Font::ResetSwitches(); }

    // The recorded page as a job of one page at the margins' corner (10 mm, 10 mm).
    static void PrintOnePage(platform::graphics::IDevice& device, platform::graphics::IPageRecorder& page,
                             const wchar_t* name) {
        const auto recording = page.Close();
        ASSERT_TRUE(recording);
        const auto job = device.NewJob();
        ASSERT_TRUE(job->Start(name));
        ASSERT_TRUE(job->StartPage());
        ASSERT_TRUE(job->PlayPage(*recording, {1000, 1000}));
        ASSERT_TRUE(job->EndPage());
        ASSERT_TRUE(job->End());
    }

    std::unique_ptr<Document> Open(const PageSetup& paper) {
        return std::make_unique<Document>(L"file", Margins{1000, 1000, 1000, 1000}, nullptr,
                                          OpenerOf(platform::graphics::OpenPdfFileDevice(pdf, paper)));
    }
};

TEST_F(PdfFilePage, TextCellTopLandsAtTheMargins) {
    const auto document = Open(PageSetup{21000, 29700, 0, 0, 0, 0});
    document->DrawText(L"AT&T and more", {0, 0, 19000, 1000}, 0);
    document->NewPage();
    document->DrawText(L"second", {2000, 3000, 19000, 4000}, 0);
    document->Print(999);

    EXPECT_EQ(printtest::PdfInfo(pdf, "Pages"), "2");
    EXPECT_EQ(printtest::PdfInfo(pdf, "Page size").substr(0, 9), "595.276 x");
    const auto words = printtest::PdfWords(pdf, 1);
    ASSERT_GE(words.size(), 3u);
    EXPECT_EQ(words[0].text, "AT&amp;T") << "printed literally";
    EXPECT_NEAR(words[0].xMin, 1000 * kFontPointsPerUnit, 0.05);  // 28.35 pt
    EXPECT_NEAR(words[0].yMin, 1000 * kFontPointsPerUnit, 0.2) << "the cell's top, not the baseline, at the margin";
    const auto second = printtest::PdfWords(pdf, 2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(second[0].xMin, 3000 * kFontPointsPerUnit, 0.05);
    EXPECT_NEAR(second[0].yMin, 4000 * kFontPointsPerUnit, 0.2);
}

TEST_F(PdfFilePage, ColoursAndPicturesKeepTheirOrientation) {
    const auto document = Open(PageSetup{21000, 29700, 0, 0, 0, 0});
    // Fills in COLORREF order (red is the low byte): red on the left, blue on the right.
    document->FillRect({0, 0, 2540, 2540}, Brush(0x0000FF));
    document->FillRect({2540, 0, 5080, 2540}, Brush(0xFF0000));
    // A picture of 2 x 8 pixels, green in its top half, yellow in its bottom half.
    const std::uint32_t green = 0xFF00FF00, yellow = 0xFFFFFF00;
    auto picture = std::make_shared<Picture>(Picture{2, 8, std::vector<std::uint32_t>(16, green)});
    std::fill(picture->pixels.begin() + 8, picture->pixels.end(), yellow);
    document->DrawPicture(picture, {0, 2540, 2540, 7620}, 52, 208);
    document->Print(1);

    // At 10 dpi the paper's (1000, 1000) is pixel (3.9, 3.9); one inch is 10 pixels.
    const auto image = printtest::RenderPdfPage(pdf, 1, 10);
    ASSERT_GT(image.width, 0);
    const auto expect = [&](int x, int y, int r, int g, int b, const char* what) {
        const auto pixel = image.At(x, y);
        EXPECT_TRUE(std::abs(pixel.r - r) < 40 && std::abs(pixel.g - g) < 40 && std::abs(pixel.b - b) < 40)
            << what << ": " << pixel.r << " " << pixel.g << " " << pixel.b;
    };
    expect(9, 9, 255, 0, 0, "left fill");
    expect(18, 9, 0, 0, 255, "right fill");
    expect(9, 16, 0, 255, 0, "picture's top");
    expect(9, 31, 255, 255, 0, "picture's bottom");
    expect(30, 30, 255, 255, 255, "paper");
}

// Words in changing fonts and colours, some drawn through their own layout (underlined, right to
// left, clipped) and some after a fill, each at its measured place on one line: every word keeps
// its characters, order and place, wherever the page's text is gathered into fewer drawing calls.
TEST_F(PdfFilePage, WordsKeepTheirTextAndPlaceAcrossFontsAndColours) {
    const auto device = platform::graphics::OpenPdfFileDevice(pdf, PageSetup{21000, 29700, 0, 0, 0, 0});
    const auto page = device->RecordPage({0, 0, 19000, 27700});
    const LogicalFont times{L"Times New Roman", 423}, arial{L"Arial", 423};
    const LogicalFont underlined{L"Times New Roman", 423, 400, false, true};
    const struct {
        LogicalFont font;
        std::uint32_t colour;
        const wchar_t* text;
        bool clipped, fillBefore;
        const char* expected;  // as pdftotext gives it
    } words[] = {
        {times, 0, L"Alpha ", false, false, "Alpha"},
        {times, 0, L"Beta\u00E9 ", false, false, "Beta\xC3\xA9"},
        {arial, 0x0000FF, L"Gamma ", false, false, "Gamma"},
        {arial, 0xFF0000, L"AT&T ", false, false, "AT&amp;T"},
        {underlined, 0, L"Delta ", false, false, "Delta"},
        {times, 0, L"Epsilon ", true, false, "Epsilon"},
        {times, 0, L"Zeta ", false, true, "Zeta"},
        {times, 0, L"e\u0301ta ", false, false, "e\xCC\x81ta"},
        {times, 0, L"Theta", false, false, "Theta"},
    };
    std::vector<int> starts;
    int x = 0;
    for (const auto& word : words) {
        const int width = page->GetTextExtent(word.font, word.text).cx;
        if (word.fillBefore) page->FillRect({x, 2000, x + 100, 2100}, 0x808080);
        std::optional<platform::graphics::Rect> clip;
        if (word.clipped) clip = platform::graphics::Rect{x, 0, x + width, 200};
        page->DrawText(word.font, word.colour, word.text, {x, 0}, clip);
        starts.push_back(x);
        x += width;
    }
    // The same words again one line lower, in one font.
    page->DrawText(times, 0, L"Alpha ", {0, 1000}, std::nullopt);
    page->DrawText(times, 0, L"Beta", {page->GetTextExtent(times, L"Alpha ").cx, 1000}, std::nullopt);
    ASSERT_NO_FATAL_FAILURE(PrintOnePage(*device, *page, L"words"));

    const auto found = printtest::PdfWords(pdf, 1);
    ASSERT_EQ(found.size(), std::size(words) + 2);
    for (std::size_t i = 0; i < std::size(words); ++i) {
        EXPECT_EQ(found[i].text, words[i].expected) << i;
        EXPECT_NEAR(found[i].xMin, (1000 + starts[i]) * kFontPointsPerUnit, 0.1) << words[i].expected;
        EXPECT_NEAR(found[i].yMin, 1000 * kFontPointsPerUnit, 0.2) << words[i].expected;
    }
    EXPECT_EQ(found[std::size(words)].text, "Alpha");
    EXPECT_EQ(found[std::size(words) + 1].text, "Beta");
    EXPECT_NEAR(found[std::size(words) + 1].xMin, found[1].xMin, 0.01);
    EXPECT_NEAR(found[std::size(words) + 1].yMin, 2000 * kFontPointsPerUnit, 0.2);
}

// A line of a megabyte, clipped to its page as a word wider than the page is, prints as its first
// characters alone print.
TEST_F(PdfFilePage, ALongLineClippedPrintsItsStart) {
    const auto device = platform::graphics::OpenPdfFileDevice(pdf, PageSetup{21000, 29700, 0, 0, 0, 0});
    const auto page = device->RecordPage({0, 0, 19000, 27700});
    const LogicalFont times{L"Times New Roman", 423};
    std::wstring line;
    for (int i = 0; line.size() < (1u << 20); ++i) line += L"word" + std::to_wstring(i) + L" ";
    const platform::graphics::Rect first{0, 0, 19000, 500}, second{0, 1000, 19000, 1500};
    page->DrawText(times, 0, line, {0, 0}, first);
    page->DrawText(times, 0, line.substr(0, 400), {0, 1000}, second);
    ASSERT_NO_FATAL_FAILURE(PrintOnePage(*device, *page, L"line"));

    std::vector<printtest::PdfWord> lines[2];
    for (const auto& word : printtest::PdfWords(pdf, 1)) lines[word.yMin > 1500 * kFontPointsPerUnit ? 1 : 0].push_back(word);
    ASSERT_GT(lines[0].size(), 10u);
    ASSERT_EQ(lines[0].size(), lines[1].size());
    EXPECT_EQ(lines[0].front().text, "word0");
    for (std::size_t i = 0; i < lines[0].size(); ++i) {
        EXPECT_EQ(lines[0][i].text, lines[1][i].text) << i;
        EXPECT_NEAR(lines[0][i].xMin, lines[1][i].xMin, 0.01) << i;
    }
}

TEST_F(PdfFilePage, AFailedJobLeavesNoFile) {
    const auto device = platform::graphics::OpenPdfFileDevice(dir.Path() / "missing-folder" / "x.pdf",
                                                              PageSetup{21000, 29700, 0, 0, 0, 0});
    Document document(L"file", Margins{1000, 1000, 1000, 1000}, nullptr, OpenerOf(device));
    try {
        document.Print(1);
        FAIL() << "a file that cannot be made must fail the job";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), static_cast<std::uint32_t>(ENOENT));
        EXPECT_NE(e.GetMessage().find(L"(96 document)"), std::wstring::npos);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
