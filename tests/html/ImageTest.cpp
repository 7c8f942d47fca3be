// Images: pictures taken or refused by their bytes, the img tag's attributes and sources, fitting to
// the page and drawing on the fake printer, with the log lines of what could not be loaded or drawn.
#include "LayoutFixture.h"
#include "common/GlobalMemory.h"
#include "platform/picture/PictureLoader.h"
#include "service/html/HTMLImage.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tvtest::DrawCommands;
using tvtest::FillCommand;
namespace picture = platform::picture;

std::string Fixture(const std::string& name) {
    std::ifstream in(tvtest::SourcePath("tests/fixtures/images/" + name), std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::shared_ptr<GlobalMemory> Block(const std::string& bytes) {
    return std::make_shared<GlobalMemory>(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

TEST(PictureLoader, TakesTheFiveFormatsAndRefusesTheRest) {
    const struct {
        const char* name;
        int width, height;  // 0: refused
        std::uint32_t firstPixel;
    } cases[] = {
        {"quadrants.png", 96, 96, kRed}, {"wide.png", 100, 10, 0xFF808080}, {"one.gif", 1, 1, kRed},
        {"one.bmp", 2, 2, kRed},         {"one.ico", 2, 2, kRed},           {"one.jpg", 8, 8, 0},
        // A header of 100000 x 100000 is refused before anything is decoded (the sanitizers would
        // stop a 40 GB allocation).
        {"huge.png", 0, 0, 0},           {"truncated.png", 0, 0, 0},        {"corrupt.png", 0, 0, 0},
        {"picture.svg", 0, 0, 0},
        // 55 bytes whose headers claim 2.4 GB: refused before the loader buffers them.
        {"headers-claim-gigabytes.bmp", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto loaded = picture::LoadPicture(Fixture(c.name));
        ASSERT_EQ(loaded.has_value(), c.width != 0) << c.name;
        if (!loaded) continue;
        EXPECT_EQ(loaded->picture->width, c.width) << c.name;
        EXPECT_EQ(loaded->picture->height, c.height) << c.name;
        if (c.firstPixel) {
            EXPECT_EQ(loaded->picture->pixels.at(0), c.firstPixel) << c.name;
        }
    }
    // The right half of the quadrants is blue; JPEG's red is near red.
    EXPECT_EQ(picture::LoadPicture(Fixture("quadrants.png"))->picture->pixels.at(95), kBlue);
    const std::uint32_t jpegPixel = picture::LoadPicture(Fixture("one.jpg"))->picture->pixels.at(0);
    EXPECT_GT((jpegPixel >> 16) & 0xFF, 0xF0u);
    EXPECT_LT(jpegPixel & 0xFF, 0x10u);

    for (const std::string& bytes : {std::string(), std::string("GIF8"), std::string("\x89PNG\r\n\x1A\n", 8),
                                    std::string("<?xml version=\"1.0\"?><svg/>"), std::string("II*\0", 4)}) {
        EXPECT_FALSE(picture::LoadPicture(bytes)) << bytes.size() << " bytes";
    }
}

TEST(PictureLoader, ExtentsAtNinetySixPixelsAnInch) {
    EXPECT_EQ(picture::PixelsToHimetric(96), 2540);
    EXPECT_EQ(picture::PixelsToHimetric(100), 2646);  // 2645.83
    EXPECT_EQ(picture::PixelsToHimetric(1), 26);      // 26.46
    EXPECT_EQ(picture::PixelsToHimetric(0), 0);
}

// Images made as the parser makes them, with the log in a private root.
struct ImageTest : LayoutTest {
    tvtest::TempRoot root;
    HTMLImageMap images;

    std::shared_ptr<HTMLImage> Image(const HTMLAttributes& attributes) {
        return std::make_shared<HTMLImage>(&images, attributes, false);
    }
    // The commands drawn for the image alone at `at`.
    DrawCommands Drawn(HTMLImage& image, Rect at) {
        image.SetRect(at);
        const std::size_t before = device->Recordings().at(0)->commands->size();
        image.Draw(document.get());
        const auto& all = *device->Recordings().at(0)->commands;
        return DrawCommands(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
};

TEST_F(ImageTest, SourcesAndAttributes) {
    images[L"logo@mail"] = Block(Fixture("quadrants.png"));
    images[L"wide"] = Block(Fixture("wide.png"));
    images[L"svg"] = Block(Fixture("picture.svg"));
    const struct {
        HTMLAttributes attributes;
        bool picture;
        int width, height;  // in pixels
    } cases[] = {
        // One inch, 2540 units: 75 pixels each way (2540 / 33.8666, 2540 / 33.866).
        {{{L"src", L"cid:logo@mail"}}, true, 75, 75},
        {{{L"src", L"CID:logo@mail"}}, true, 75, 75},
        // 100 pixels are 2646 units: 78 and 7 (265 / 33.866).
        {{{L"src", L"cid:wide"}}, true, 78, 7},
        // The id is compared exactly.
        {{{L"src", L"cid:<logo@mail>"}}, false, 0, 0},
        {{{L"src", L"cid:LOGO@mail"}}, false, 0, 0},
        {{{L"src", L"cid:svg"}}, false, 0, 0},
        {{{L"src", L"FILE://C:/logo.png"}}, false, 0, 0},
        {{{L"src", L"file:///etc/passwd"}, {L"width", L"10"}}, false, 10, 0},
        // Whole numbers replace the picture's size, each on its own.
        {{{L"src", L"cid:logo@mail"}, {L"width", L"100"}}, true, 100, 75},
        {{{L"src", L"cid:logo@mail"}, {L"height", L"+20"}, {L"width", L"12px"}}, true, 75, 20},
        {{{L"width", L"30"}, {L"height", L"40"}}, false, 30, 40},
        {{{L"width", L" 30"}, {L"height", L"99999999999"}}, false, 0, 0},
        {{}, false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto image = Image(c.attributes);
        const std::string what = ToNarrow(c.attributes.contains(L"src") ? c.attributes.at(L"src") : L"no src");
        EXPECT_EQ(image->GetPicture() != nullptr, c.picture) << what;
        EXPECT_EQ(image->GetPixelWidth(), c.width) << what;
        EXPECT_EQ(image->GetPixelHeight(), c.height) << what;
    }
    const auto wider = Image({{L"src", L"cid:logo@mail"}, {L"width", L"100"}});
    EXPECT_EQ(wider->GetWidth(document.get()), 2600);
    EXPECT_EQ(wider->GetHeight(document.get()), 1950);
    // None of these logs anything.
    EXPECT_THAT(servicetest::LogTexts(), IsEmpty());

    const auto logo = Image({{L"src", L"cid:logo@mail"}, {L"alt", L"Logo"}, {L"align", L"left"}, {L"border", L"2"},
                             {L"hspace", L"3"}, {L"vspace", L"-4"}});
    EXPECT_EQ(logo->GetAlt(), L"Logo");
    EXPECT_EQ(logo->GetAlign(), L"left");
    EXPECT_EQ(logo->GetExtentWidth(), 2540);
    EXPECT_EQ(logo->GetWidth(document.get()), 26 * (75 + 6 + 4));
    EXPECT_EQ(logo->GetHeight(document.get()), 26 * (75 - 8 + 4));
    EXPECT_EQ(logo->GetMinWidth(document.get()), 26 * (75 + 6));
    EXPECT_EQ(logo->GetSpaceWidth(document.get()), 0);
    EXPECT_EQ(logo->GetAscent(document.get()), 0);
}

TEST_F(ImageTest, FitsToThePage) {
    images[L"logo"] = Block(Fixture("quadrants.png"));
    const struct {
        HTMLAttributes attributes;
        int pageHeight, pageWidth;
        int width, height;
        bool picture;
    } cases[] = {
        // a = 25000 - 260 - 104 = 24636, f = 31200 / 24636: 947 high, 600 / f = 473 wide.
        {{{L"height", L"1200"}, {L"width", L"600"}, {L"vspace", L"5"}, {L"border", L"2"}}, 25000, 19000, 473, 947, false},
        // Fits the height, then is still too wide: f = 52000 / 19000.
        {{{L"height", L"100"}, {L"width", L"2000"}}, 27700, 19000, 730, 36, false},
        // The height fitting makes it narrow enough.
        {{{L"height", L"2000"}, {L"width", L"1000"}}, 26000, 19000, 500, 1000, false},
        // A page width of 0 (measuring a line) fits only the height.
        {{{L"height", L"100"}, {L"width", L"2000"}}, 27700, 0, 2000, 100, false},
        {{{L"height", L"100"}, {L"width", L"100"}}, 2600, 2600, 100, 100, false},
        // No room left beside the spacing, or no size to scale: the picture is left out.
        {{{L"src", L"cid:logo"}, {L"vspace", L"60"}}, 3000, 19000, 0, 0, false},
        {{{L"src", L"cid:logo"}, {L"hspace", L"2147483647"}}, 27700, 19000, 0, 0, false},
        {{{L"src", L"cid:logo"}}, 27700, 19000, 75, 75, true},
    };
    for (const auto& c : cases) {
        const auto image = Image(c.attributes);
        const Rect area{100, 200, 19000, 200};
        EXPECT_EQ(image->Layout(document.get(), &area, c.pageHeight, c.pageWidth), area);
        EXPECT_EQ(image->GetPixelWidth(), c.width) << c.pageHeight << " " << c.attributes.size();
        EXPECT_EQ(image->GetPixelHeight(), c.height) << c.pageHeight << " " << c.attributes.size();
        EXPECT_EQ(image->GetPicture() != nullptr, c.picture);
        // Fitted once: a second layout keeps the size.
        image->Layout(document.get(), &area, c.pageHeight, c.pageWidth);
        EXPECT_EQ(image->GetPixelHeight(), c.height);
    }
    const auto tall = Image({{L"height", L"1200"}, {L"vspace", L"5"}, {L"border", L"2"}});
    const Rect area{0, 0, 19000, 0};
    tall->Layout(document.get(), &area, 25000, 19000);
    EXPECT_EQ(tall->GetHeight(document.get()), 24986);
}

TEST_F(ImageTest, DrawsBorderBarsAndThePictureInside) {
    images[L"logo"] = Block(Fixture("quadrants.png"));
    const auto image = Image({{L"src", L"cid:logo"}, {L"width", L"10"}, {L"height", L"20"}, {L"hspace", L"3"},
                              {L"vspace", L"4"}, {L"border", L"2"}});
    // x0 + hs = 1078, y0 + vs = 2104, w = 260, h = 520, bd = 52.
    EXPECT_THAT(Drawn(*image, {1000, 2000, 5000, 3000}),
                ElementsAre(FillCommand{{1078, 2104, 1442, 2156}, 0}, FillCommand{{1078, 2676, 1442, 2728}, 0},
                            FillCommand{{1078, 2104, 1130, 2728}, 0}, FillCommand{{1390, 2104, 1442, 2728}, 0},
                            tvtest::PictureCommand{image->GetPicture(), {1130, 2156, 1390, 2676}}));

    // Without a picture only the frame; without a border only the picture.
    EXPECT_THAT(Drawn(*Image({{L"width", L"10"}, {L"height", L"20"}, {L"border", L"1"}}), {0, 0, 0, 0}),
                ElementsAre(FillCommand{{0, 0, 312, 26}, 0}, FillCommand{{0, 546, 312, 572}, 0},
                            FillCommand{{0, 0, 26, 572}, 0}, FillCommand{{286, 0, 312, 572}, 0}));
    const auto plain = Image({{L"src", L"cid:logo"}});
    EXPECT_THAT(Drawn(*plain, {0, 0, 0, 0}), ElementsAre(tvtest::PictureCommand{plain->GetPicture(), {0, 0, 1950, 1950}}));
    EXPECT_THAT(Drawn(*Image({}), {0, 0, 0, 0}), IsEmpty());
}

TEST_F(ImageTest, AFailedDrawingIsLogged) {
    images[L"logo"] = Block(Fixture("quadrants.png"));
    TreeBuilder tree;
    tree.Item(Image({{L"src", L"cid:logo"}, {L"border", L"1"}}));
    LayOut(tree.Root(), 0, kPageWidth);
    document->SetCurrentPage(0);
    // The four bars draw, the picture fails.
    device->FailAt(tvtest::FakeDevice::Step::Draw, 5, 5);
    EXPECT_NO_THROW(tree.Root().Draw(document.get()));
    EXPECT_THAT(servicetest::LogTexts(), ElementsAre("Unable to render image, error 5 , image ignored.", "Image: cid:logo"));
    EXPECT_EQ(device->Recordings().at(0)->commands->size(), 4u);
}

TEST_F(ImageTest, EveryCopyPrintsTheSame) {
    images[L"logo"] = Block(Fixture("quadrants.png"));
    TreeBuilder tree;
    tree.Words(L"before").Item(Image({{L"src", L"cid:logo"}, {L"height", L"2000"}})).Words(L"after");
    const auto first = Print(tree.Root());
    const auto second = Print(tree.Root());
    EXPECT_EQ(first, second);
    // Fitted to the page height of 27700 by the first layout: f = 52000 / 27700, so 1065 pixels
    // high and 39 wide, after the word and its space.
    ASSERT_EQ(first.size(), 1u);
    std::vector<Rect> pictures;
    for (const auto& command : first[0].commands) {
        if (const auto* drawn = std::get_if<tvtest::PictureCommand>(&command)) pictures.push_back(drawn->rect);
    }
    EXPECT_THAT(pictures, ElementsAre(Rect{1225, 0, 1225 + 39 * 26, 1065 * 26}));
}

}  // namespace
