#pragma once
#include <cstdint>

namespace platform::graphics {

// A point in 0.01 mm with y growing downwards.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr bool operator==(const Point&) const = default;
};

}  // namespace platform::graphics
