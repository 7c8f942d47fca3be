#pragma once
#include <cstdint>
#include <vector>

namespace platform::graphics {

// A decoded image: rows of pixels, top row first, each pixel a native-endian 32-bit value
// 0xAARRGGBB with its colour premultiplied by its alpha (cairo's ARGB32).
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;  // width * height values

    bool operator==(const Picture&) const = default;
};

}  // namespace platform::graphics
