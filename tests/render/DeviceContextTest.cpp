// Device contexts over the fake device: what each operation draws, the state a context keeps,
// and the line each failure reports.
#include "ExceptionWhere.h"
#include "base/Exception.h"
#include "service/print/MetaFileDeviceContext.h"
#include "service/print/StandardDeviceContext.h"
#include "support/FakeDevice.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::graphics::LogicalFont;
using tvtest::DrawCommands;
using tvtest::FakeDevice;
using tvtest::FillCommand;
using tvtest::TextCommand;

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGrey = 0x808080;

// Each test gets a fresh fake device and a context drawing into one recorded page with a 1000 by
// 1000 frame; Calls returns the commands of that first recording.
struct DeviceContextTest : ::testing::Test {
    std::shared_ptr<FakeDevice> device = FakeDevice::Make();
    StandardDeviceContext dc{device->RecordPage({0, 0, 1000, 1000})};
    const DrawCommands& Calls() const { return *device->Recordings().at(0)->commands; }
};


// A frame is four bars 34 wide: left and top in black, right and bottom in grey. For 0,0,1000,500
// the right bar spans 966 to 1000 and the bottom 466 to 500; the top bar stops at 966, and the
// bottom starts at 34.
TEST_F(DeviceContextTest, DrawFrameIsFourBarsInOrder) {
    dc.DrawFrame({0, 0, 1000, 500});
    EXPECT_EQ(Calls(), (DrawCommands{FillCommand{{0, 0, 34, 500}, kBlack}, FillCommand{{966, 0, 1000, 500}, kGrey},
                                  FillCommand{{0, 0, 966, 34}, kBlack}, FillCommand{{34, 466, 1000, 500}, kGrey}}));
}

TEST_F(DeviceContextTest, RectanglesKeepTheTreesDownwardAxis) {
    dc.FillRect({0, 0, 100, 50}, Brush(0x0000FF));
    EXPECT_EQ(Calls(), (DrawCommands{FillCommand{{0, 0, 100, 50}, 0x0000FF}}));
}

TEST_F(DeviceContextTest, TextIsDrawnLiterallyAndClippedOnlyWhenItPassesItsRectangle) {
    // Default font: Times New Roman 350, fake width 175 a character, so "AT&T" is 700 wide.
    const LogicalFont font{L"Times New Roman", 350};
    // Text that fits its rectangle is recorded without a clip. One unit too narrow or too low, it
    // is recorded with the rectangle as its clip. DT_NOCLIP drops the clip even when the text does
    // not fit.
    dc.SetTextColor(0x0000FF);
    EXPECT_EQ(dc.DrawText(L"AT&T", {100, 200, 800, 550}, 0), 350);  // fits exactly
    dc.DrawText(L"AT&T", {100, 200, 799, 550}, 0);                  // one unit too narrow
    dc.DrawText(L"AT&T", {100, 200, 800, 549}, 0);                  // one unit too low
    dc.DrawText(L"AT&T", {100, 200, 799, 549}, DT_NOCLIP);
    // Empty text returns 0 and records nothing, so only four text commands are expected.
    EXPECT_EQ(dc.DrawText(L"", {0, 0, 10, 10}, 0), 0) << "nothing to draw";
    EXPECT_EQ(Calls(),
              (DrawCommands{TextCommand{font, 0x0000FF, "AT&T", {100, 200}, std::nullopt},
                         TextCommand{font, 0x0000FF, "AT&T", {100, 200}, Rect{100, 200, 799, 550}},
                         TextCommand{font, 0x0000FF, "AT&T", {100, 200}, Rect{100, 200, 800, 549}},
                         TextCommand{font, 0x0000FF, "AT&T", {100, 200}, std::nullopt}}));
    // The extent is 4 × 175 = 700 wide and the font height 350 tall.
    EXPECT_EQ(dc.GetTextExtent(L"AT&T"), (Size{700, 350})) << "measured with the same characters";
}

// SelectObject returns the previous object of the same kind, so the font and the pen are tracked
// apart.
TEST_F(DeviceContextTest, KeepsTheSelectedObjectsAndColours) {
    EXPECT_EQ(dc.GetTextHeight(), 350);
    const FontHandle big = std::make_shared<const LogicalFont>(LogicalFont{L"Arial", 950, 700});
    const GdiObject previous = dc.SelectObject(big);
    EXPECT_EQ(previous.GetFont(), StandardDeviceContext::DefaultFont());
    EXPECT_EQ(dc.GetTextMetrics(), tvtest::FakeFontMetrics().Metrics(*big));

    // A pen is kept apart from the font: selecting one gives back the stock pen, and selecting
    // that again restores it without touching the font.
    const PenHandle pen = std::make_shared<const Pen>(Pen{0x10100, 34, 0});
    const GdiObject stock = dc.SelectObject(pen);
    ASSERT_TRUE(stock.GetPen());
    EXPECT_EQ(dc.SelectObject(stock).GetPen(), pen);
    EXPECT_EQ(dc.GetTextHeight(), 950);

    // Each colour setter returns the colour it replaced.
    EXPECT_EQ(dc.SetTextColor(0x123456), 0u) << "black text at first";
    EXPECT_EQ(dc.SetTextColor(0), 0x123456u);
    EXPECT_EQ(dc.SetBkColor(0xC0C0C0), 0xFFFFFFu) << "white background at first";
    EXPECT_EQ(dc.SetBkColor(0xFFFFFF), 0xC0C0C0u);

    try {
        // A null GdiObject is refused with the same location tag that a failing SelectObject
        // reports in Operations.
        dc.SelectObject(GdiObject());
        FAIL() << "a null object must throw";
    } catch (const Exception& e) {
        EXPECT_EQ(Where(e), "(77 dc)");
    }
}

// Each operation with the line it reports when the surface has failed.
const std::vector<std::pair<int, std::function<void(IDeviceContext&)>>>& Operations() {
    // Built once and shared by every test. Each number is the location tag that the paired call's
    // failure must carry; FillRect and DrawFrame share one, which fits the frame being drawn as
    // fills.
    static const std::vector<std::pair<int, std::function<void(IDeviceContext&)>>> operations{
        {29, [](IDeviceContext& dc) { dc.GetTextExtent(L"x"); }},
        {40, [](IDeviceContext& dc) { dc.GetTextMetrics(); }},
        {52, [](IDeviceContext& dc) { dc.DrawText(L"x", {0, 0, 10, 10}, 0); }},
        {126, [](IDeviceContext& dc) { dc.FillRect({0, 0, 10, 10}, Brush()); }},
        {67, [](IDeviceContext& dc) { dc.DrawPicture(std::make_shared<const Picture>(Picture{1, 1, {0xFF000000}}), {0, 0, 10, 10}, 26, 26); }},
        {126, [](IDeviceContext& dc) { dc.DrawFrame({0, 0, 100, 100}); }},
        {77, [](IDeviceContext& dc) { dc.SelectObject(StandardDeviceContext::DefaultFont()); }},
        {100, [](IDeviceContext& dc) { dc.SetBkColor(0); }},
        {88, [](IDeviceContext& dc) { dc.SetTextColor(0); }},
    };
    return operations;
}

// Each operation must throw an Exception with code and its own tag; one that returns is recorded
// as a failure, and the loop goes on.
void ExpectEveryOperationFails(IDeviceContext& dc, std::uint32_t code) {
    for (const auto& [line, operation] : Operations()) {
        try {
            operation(dc);
            ADD_FAILURE() << "line " << line << " did not throw";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetCode(), code);
            EXPECT_EQ(Where(e), "(" + std::to_string(line) + " dc)");
        }
    }
}

TEST_F(DeviceContextTest, AFailedSurfaceFailsEveryOperationWithItsLine) {
    // Only the first Draw step is told to fail. After that FillRect throws, the surface stays
    // failed, so every later operation throws as well, and GetTextHeight throws with its own tag.
    device->FailAt(FakeDevice::Step::Draw, 1, platform::errors::kDrawingFailed);
    EXPECT_THROW(dc.FillRect({0, 0, 1, 1}, Brush()), Exception);
    ExpectEveryOperationFails(dc, platform::errors::kDrawingFailed);
    try {
        dc.GetTextHeight();
        ADD_FAILURE() << "GetTextHeight did not throw";
    } catch (const Exception& e) {
        EXPECT_EQ(Where(e), "(191 dc)");
    }
}

TEST(DeviceContext, WithoutASurfaceEveryOperationFails) {
    // A default-built context has no surface, so every operation fails with kNoDrawingSurface and
    // the same tags.
    StandardDeviceContext dc;
    ExpectEveryOperationFails(dc, platform::errors::kNoDrawingSurface);
}

// Close ends the one recording and returns the metafile; drawing and closing again both throw
// after that. A failing recording step makes the constructor throw, and a failing close step makes
// Close throw.
TEST(MetaFileDeviceContext, RecordsOnePageUntilClosed) {
    const auto device = FakeDevice::Make();
    MetaFileDeviceContext page(*device, {0, 0, 17000, 25700});
    page.FillRect({1, 2, 3, 4}, Brush());
    const auto metafile = page.Close();
    ASSERT_TRUE(metafile);
    ASSERT_EQ(device->Recordings().size(), 1u);
    EXPECT_EQ(device->Recordings()[0]->frame, (Rect{0, 0, 17000, 25700}));
    EXPECT_TRUE(device->Recordings()[0]->closed);

    EXPECT_THROW(page.FillRect({0, 0, 1, 1}, Brush()), Exception) << "nothing is drawn after closing";
    try {
        page.Close();
        FAIL() << "a second close must throw";
    } catch (const Exception& e) {
        EXPECT_EQ(Where(e), "(38 document)");
    }

    device->FailAt(FakeDevice::Step::RecordPage, 1, platform::errors::kDrawingFailed);
    try {
        MetaFileDeviceContext failed(*device, {0, 0, 1, 1});
        FAIL() << "a recording that cannot be made must throw";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), platform::errors::kDrawingFailed);
        EXPECT_EQ(Where(e), "(27 document)");
    }
    device->FailAt(FakeDevice::Step::Close, 1, platform::errors::kDrawingFailed);
    MetaFileDeviceContext unclosable(*device, {0, 0, 1, 1});
    try {
        unclosable.Close();
        FAIL() << "a failing close must throw";
    } catch (const Exception& e) {
        EXPECT_EQ(Where(e), "(38 document)");
    }
}

}  // namespace
