#pragma once
#include "base/Exception.h"
#include "platform/curl/TransferErrors.h"

#include <cstdint>
#include <string_view>

// A failure of the SMTP client: "Error: <the layer's text> (<line> <file>)", carrying its code.
class SMTPException : public Exception {
public:
    SMTPException(const platform::curl::Failure& failure, std::uint32_t line, std::wstring_view file);
};
