#pragma once
#include <cstdint>
#include <string>

namespace platform {

// A failure handed back as a value: its code (an errno value or a code of a range in
// base/ErrorCodes.h) and a text that names the cause, in UTF-8.
struct Error {
    std::uint32_t code = 0;
    std::string text;
};

}  // namespace platform
