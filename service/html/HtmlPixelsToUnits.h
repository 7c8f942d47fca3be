#pragma once
#include <cstdint>

// Page units (0.01 mm) of a length in HTML pixels: 26 units a pixel. The result is held within
// +-2^28 units (2.7 km), so a few such lengths added together still fit in an int whatever a tag
// asks for.
constexpr int HtmlPixelsToUnits(std::int32_t pixels) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 28;
    const std::int64_t units = std::int64_t{pixels} * 26;
    return static_cast<int>(units > kLimit ? kLimit : units < -kLimit ? -kLimit : units);
}
