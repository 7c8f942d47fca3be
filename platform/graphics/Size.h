#pragma once
#include <cstdint>

namespace platform::graphics {

// A width and a height in 0.01 mm.
struct Size {
    std::int32_t cx = 0;
    std::int32_t cy = 0;

    constexpr bool operator==(const Size&) const = default;
};

}  // namespace platform::graphics
