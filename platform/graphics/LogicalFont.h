#pragma once
#include <compare>
#include <cstdint>
#include <string>

namespace platform::graphics {

// A font as asked for: the family and the height of the character cell (internal leading
// included) in 0.01 mm. Which installed face serves it is the device's business. A value: two
// requests for the same font compare equal.
struct LogicalFont {
    std::wstring face;
    std::int32_t height = 0;
    std::int32_t weight = 400;  // 400 regular, 700 bold
    bool italic = false;
    bool underline = false;

    auto operator<=>(const LogicalFont&) const = default;
};

}  // namespace platform::graphics
