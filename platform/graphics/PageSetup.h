#pragma once
#include <cstdint>

namespace platform::graphics {

// The paper of a device in 0.01 mm, as it lies in the printer (landscape already turned), and the
// unprintable border on each side.
struct PageSetup {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;

    constexpr bool operator==(const PageSetup&) const = default;
};

}  // namespace platform::graphics
