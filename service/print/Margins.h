#pragma once
#include <cstdint>

// The four margins of a page in 0.01 mm: those a caller asks for and those a printer imposes.
struct Margins {
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;

    constexpr bool operator==(const Margins&) const = default;
};
