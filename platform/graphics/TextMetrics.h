#pragma once
#include <cstdint>

namespace platform::graphics {

// The vertical metrics of a font in 0.01 mm. tmHeight = tmAscent + tmDescent is the height of the
// character cell; the baseline lies tmAscent below the cell's top. tmExternalLeading is the extra
// space the font asks for between lines; it is never negative.
struct TextMetrics {
    std::int32_t tmHeight = 0;
    std::int32_t tmAscent = 0;
    std::int32_t tmDescent = 0;
    std::int32_t tmInternalLeading = 0;
    std::int32_t tmExternalLeading = 0;

    constexpr bool operator==(const TextMetrics&) const = default;
};

}  // namespace platform::graphics
