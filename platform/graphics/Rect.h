#pragma once
#include <cstdint>

namespace platform::graphics {

// A rectangle in 0.01 mm with y growing downwards; right and bottom are exclusive.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace platform::graphics
