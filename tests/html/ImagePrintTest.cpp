// An inline image printed through the test CUPS server's PDF queue: its colours land where the
// layout put it.
#include "../docspool/PrintTestSupport.h"
#include "TreeBuilder.h"
#include "common/GlobalMemory.h"
#include "service/print/Font.h"
#include "service/html/PrintWithDocument.h"
#include "service/html/HTMLImage.h"

#include <gtest/gtest.h>

namespace {

TEST(ImagePrintTest, AnInlineImageKeepsItsColoursAndPlace) {
    Font::ResetSwitches();
    const std::string token = printtest::UniqueToken();
    const std::wstring queue = ToWide(tvtest::PeerSetting("TAVREL_CUPS_PDF_QUEUE"));
    HTMLImageMap images;
    const std::string png = printtest::ReadFile(tvtest::SourcePath("tests/fixtures/images/quadrants.png"));
    images[L"part1@mail"] = std::make_shared<GlobalMemory>(std::vector<unsigned char>(png.begin(), png.end()));
    TreeBuilder tree;
    // One inch of picture (1950 units: 75 pixels of 26) at the top left of the layout area, 10 mm
    // from the paper's edges: red from 10 to 19.75 mm, blue to 29.5 mm, 10 to 29.5 mm down.
    tree.Item(std::make_shared<HTMLImage>(&images, HTMLAttributes{{L"src", L"cid:part1@mail"}}, false)).Words(ToWide(token));
    PrintWithDocument(tree.Root(), queue.c_str(), nullptr, 999);

    const auto job = printtest::WaitForJob([&](const printtest::CapturedJob& each) {
        return each.info.at("title") == "Tavrel Message" && printtest::PdfText(each.data, 1).find(token) != std::string::npos;
    });
    ASSERT_TRUE(job) << "no captured job with " << token;
    const int dpi = 100;
    const auto image = printtest::RenderPdfPage(job->data, 1, dpi);
    const auto at = [&](double xMm, double yMm) {
        return image.At(static_cast<int>(xMm * dpi / 25.4), static_cast<int>(yMm * dpi / 25.4));
    };
    const auto red = at(14.9, 19.75);
    EXPECT_TRUE(red.r > 200 && red.g < 60 && red.b < 60) << red.r << " " << red.g << " " << red.b;
    const auto blue = at(24.6, 19.75);
    EXPECT_TRUE(blue.r < 60 && blue.g < 60 && blue.b > 200) << blue.r << " " << blue.g << " " << blue.b;
    for (const auto& outside : {at(8, 19.75), at(14.9, 8), at(24.6, 31)}) {
        EXPECT_TRUE(outside.r > 200 && outside.g > 200 && outside.b > 200) << outside.r << " " << outside.g << " " << outside.b;
    }
    Font::ResetSwitches();
}

}  // namespace
