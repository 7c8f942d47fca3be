#pragma once
#include "base/Exception.h"

#include <cstdint>
#include <string_view>

// A failure of the MIME library while building a message: "Error: <the library's text for the
// code> (<line> <file>)", carrying the library's code.
class MIMEException : public Exception {
public:
    MIMEException(std::uint32_t code, std::uint32_t line, std::wstring_view file);
};
