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

// The rectangle moved by dx across and dy down.
constexpr Rect Offset(const Rect& rect, std::int32_t dx, std::int32_t dy) {
    return Rect{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

}  // namespace platform::graphics
