// Trees printed through the test CUPS server's PDF queue (scripts/peers/cups.sh): a run longer than
// two pages goes on over three with nothing lost, and the style switches reach the paper in the
// Liberation faces.
#include "../docspool/PrintTestSupport.h"
#include "TreeBuilder.h"
#include "service/print/Font.h"
#include "service/html/PrintWithDocument.h"
#include "service/html/HTMLTable.h"
#include "service/html/HTMLTableCell.h"
#include "service/html/HTMLTableRow.h"

#include <gtest/gtest.h>

namespace {

class HtmlPrintTest : public ::testing::Test {
protected:
    void SetUp() override { Font::ResetSwitches(); }
    void TearDown() override { Font::ResetSwitches(); }

    const std::string token = printtest::UniqueToken();
    const std::string queueName = tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE");
    const std::wstring queue = ToWide(queueName);

    std::optional<printtest::CapturedJob> OurJob() const {
        return printtest::WaitForJob([&](const printtest::CapturedJob& job) {
            return job.info.at("title") == "Tavrel Message" &&
                   printtest::PdfText(job.data, 1).find(token) != std::string::npos;
        });
    }
};

TEST_F(HtmlPrintTest, ARunOfThreePagesPrintsEveryLine) {
    // 200 words, each wider than half a line, so one a line: lines of 363 units (Times, size 3),
    // 76 to a page, make 76 + 76 + 48.
    TreeBuilder tree;
    std::vector<std::string> words;
    for (int i = 0; i < 200; ++i) {
        words.push_back(token + "w" + std::to_string(1000 + i) + std::string(40, 'x'));
        tree.Words(ToWide(words.back()));
    }
    PrintWithDocument(tree.Root(), queue.c_str(), nullptr, 999);

    const auto job = OurJob();
    ASSERT_TRUE(job) << "no captured job with " << token;
    EXPECT_EQ(printtest::PdfInfo(job->data, "Pages"), "3");
    EXPECT_NE(printtest::PdfText(job->data, 3).find(words.back()), std::string::npos) << "the last word on page 3";
    const std::string all = printtest::PdfText(job->data);
    for (const auto& word : words) EXPECT_NE(all.find(word), std::string::npos) << word << " is missing";
    // Each page holds whole lines: its last word ends above the bottom margin (10 mm of 842 pt).
    for (int page = 1; page <= 3; ++page) {
        const auto placed = printtest::PdfWords(job->data, page);
        ASSERT_FALSE(placed.empty()) << "page " << page;
        EXPECT_LT(placed.back().yMax, 842 - 28.3) << "page " << page;
    }
}

TEST_F(HtmlPrintTest, StylesAndColoursReachThePaper) {
    TreeBuilder tree;
    const auto word = [&](const char* name) { return ToWide(token + name); };
    tree.Words(word("plain")).Bold().Words(word("bold")).Bold(true).Italic().Words(word("italic")).Italic(true)
        .Underline().Words(word("under")).Underline(true).Font({{L"color", L"red"}, {L"face", L"Arial"}})
        .Words(word("red")).EndFont().Font({{L"face", L"Courier New"}}).Words(word("mono")).EndFont();
    PrintWithDocument(tree.Root(), queue.c_str(), nullptr, 999);

    const auto job = OurJob();
    ASSERT_TRUE(job) << "no captured job with " << token;
    const std::string fonts = printtest::RunProgram({"/usr/bin/pdffonts", job->data.string()}).out;
    for (const char* face : {"LiberationSerif ", "LiberationSerif-Bold ", "LiberationSerif-Italic ", "LiberationSans ",
                             "LiberationMono "}) {
        EXPECT_NE(fonts.find(std::string("+") + face), std::string::npos) << face << " not in\n" << fonts;
    }

    const auto placed = printtest::PdfWords(job->data, 1);
    const auto find = [&](const char* name) {
        for (const auto& each : placed) {
            if (each.text == token + name) return each;
        }
        ADD_FAILURE() << name << " not printed";
        return printtest::PdfWord{};
    };
    const int dpi = 300;
    const double scale = dpi / 72.0;
    const auto image = printtest::RenderPdfPage(job->data, 1, dpi);
    const auto dark = [](const printtest::PdfImage::Rgb& pixel) { return pixel.r >= 0 && pixel.r + pixel.g + pixel.b < 200; };

    // Underlined: a row below the middle of the word at least half dark over nearly its whole width
    // (a line thinner than a pixel is grey).
    const auto grey = [](const printtest::PdfImage::Rgb& pixel) { return pixel.r >= 0 && pixel.r + pixel.g + pixel.b < 384; };
    const auto lined = [&](const printtest::PdfWord& box) {
        for (int y = static_cast<int>((box.yMin + box.yMax) / 2 * scale); y <= static_cast<int>(box.yMax * scale) + 2; ++y) {
            int count = 0, total = 0;
            for (int x = static_cast<int>(box.xMin * scale) + 2; x < static_cast<int>(box.xMax * scale) - 2; ++x, ++total) {
                count += grey(image.At(x, y)) ? 1 : 0;
            }
            if (total > 0 && count * 10 >= total * 9) return true;
        }
        return false;
    };
    EXPECT_TRUE(lined(find("under")));
    EXPECT_FALSE(lined(find("italic")));

    // Red: the word's ink is red, a plain word's is not.
    const auto inkOf = [&](const printtest::PdfWord& box, bool wantRed) {
        for (int y = static_cast<int>(box.yMin * scale); y < static_cast<int>(box.yMax * scale); ++y) {
            for (int x = static_cast<int>(box.xMin * scale); x < static_cast<int>(box.xMax * scale); ++x) {
                const auto pixel = image.At(x, y);
                const bool red = pixel.r > 180 && pixel.g < 90 && pixel.b < 90;
                if (red == wantRed && (red || dark(pixel))) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inkOf(find("red"), true));
    EXPECT_FALSE(inkOf(find("plain"), true));
    EXPECT_TRUE(inkOf(find("plain"), false));
}

TEST_F(HtmlPrintTest, ATableReachesThePaperWithItsColoursAndLines) {
    // border 5 (130 units), a green cell 400 pixels wide (10400 units) with a word, a red one 100
    // wide (2600 units).
    auto table = std::make_shared<HTMLTable>(HTMLAttributes{{L"border", L"5"}}, false);
    auto row = std::make_shared<HTMLTableRow>(HTMLAttributes{}, false);
    auto green = std::make_shared<HTMLTableCell>(HTMLAttributes{{L"bgcolor", L"#00ff00"}, {L"width", L"400"}}, false, false);
    TreeBuilder word;
    green->AddChild(word.Words(ToWide(token + "cell")).RootPointer());
    auto red = std::make_shared<HTMLTableCell>(HTMLAttributes{{L"bgcolor", L"red"}, {L"width", L"100"}}, false, false);
    row->AddChild(green);
    row->AddChild(red);
    table->AddChild(row);
    TreeBuilder tree;
    tree.Block(table);
    PrintWithDocument(tree.Root(), queue.c_str(), nullptr, 999);

    const auto job = OurJob();
    ASSERT_TRUE(job) << "no captured job with " << token;
    const int dpi = 300;
    const auto image = printtest::RenderPdfPage(job->data, 1, dpi);
    // A point of the layout area, 10 mm in from the paper's top-left corner.
    const auto at = [&](int x, int y) { return image.At((1000 + x) * dpi / 2540, (1000 + y) * dpi / 2540); };
    const auto is = [](const printtest::PdfImage::Rgb& pixel, int r, int g, int b) {
        return std::abs(pixel.r - r) < 40 && std::abs(pixel.g - g) < 40 && std::abs(pixel.b - b) < 40;
    };
    EXPECT_TRUE(is(at(130 + 8000, 130 + 150), 0, 255, 0)) << "the green cell";
    EXPECT_TRUE(is(at(130 + 10400 + 130 + 1300, 130 + 150), 255, 0, 0)) << "the red cell, red as written";
    EXPECT_TRUE(is(at(65, 130 + 150), 0, 0, 0)) << "the table's left line";
    EXPECT_TRUE(is(at(5000, 65), 0, 0, 0)) << "the table's top line";
    EXPECT_TRUE(is(at(130 + 10400 + 65, 130 + 150), 0, 0, 0)) << "the line between the cells";
    EXPECT_TRUE(is(at(130 + 10400 + 130 + 2600 + 1000, 130 + 150), 255, 255, 255)) << "paper right of the table";
}

}  // namespace
