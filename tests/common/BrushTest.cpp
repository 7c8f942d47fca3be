/*
 * Checks that a brush built from a packed colour keeps that value and gives its red, green and
 * blue as fractions of 255 for Cairo.
 */
#include "common/Brush.h"

#include <gtest/gtest.h>

namespace {

TEST(Brush, CarriesItsColourForCairo) {
    const Brush pink(Colour(L"#FFC0C0").GetValue());
    // #FFC0C0 packs with red in the low byte, giving 0x00C0C0FF.
    EXPECT_EQ(pink.GetColour(), 0x00C0C0FFu);
    EXPECT_DOUBLE_EQ(pink.GetRed(), 1.0);
    EXPECT_DOUBLE_EQ(pink.GetGreen(), 192.0 / 255.0);
    EXPECT_DOUBLE_EQ(pink.GetBlue(), 192.0 / 255.0);
    EXPECT_EQ(pink.GetHandle(), pink);

    const Brush blue(0x00FF0000);
    EXPECT_DOUBLE_EQ(blue.GetRed(), 0.0);
    EXPECT_DOUBLE_EQ(blue.GetBlue(), 1.0);
    EXPECT_EQ(Brush().GetColour(), 0u);
}

}  // namespace
