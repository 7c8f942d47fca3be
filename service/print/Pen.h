#pragma once
#include "base/Strings.h"

#include <cstdint>

// A pen as a device context selects it. Filling and text do not use it; it is kept for the order
// of selections only.
struct Pen {
    std::uint32_t style = 0;  // PS_SOLID
    std::int32_t width = 0;
    COLORREF colour = 0;

    constexpr bool operator==(const Pen&) const = default;
};
