#pragma once
#include "base/Strings.h"

// A solid colour for one painting step. A small value: nothing to create or release.
class Brush {
public:
    constexpr explicit Brush(COLORREF colour = 0) : colour_(colour) {}

    // The stock brushes the renderer uses.
    static constexpr Brush Black() { return Brush(0x000000); }
    static constexpr Brush Gray() { return Brush(0x808080); }

    constexpr COLORREF GetColour() const { return colour_; }
    // The handle the drawing calls take is the brush itself.
    constexpr const Brush& GetHandle() const { return *this; }

    // Components from 0 to 1, as cairo takes them.
    constexpr double GetRed() const { return static_cast<double>(colour_ & 0xFF) / 255.0; }
    constexpr double GetGreen() const { return static_cast<double>((colour_ >> 8) & 0xFF) / 255.0; }
    constexpr double GetBlue() const { return static_cast<double>((colour_ >> 16) & 0xFF) / 255.0; }

    constexpr bool operator==(const Brush&) const = default;

private:
    COLORREF colour_;
};
