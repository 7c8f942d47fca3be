#pragma once
#include "base/Exception.h"
#include "base/Error.h"

#include <cstdint>
#include <string_view>

// Failures of the mail sessions, made from the mail layer's Error.
// IMAP: "Error: <code> <text> (<line> <file>)"; POP3 leaves the code out of the text:
// "Error: <text> (<line> <file>)". Both carry the code.
class PopException : public Exception {
public:
    PopException(const platform::Error& error, std::uint32_t line, std::wstring_view file);
};

class ImapException : public Exception {
public:
    ImapException(const platform::Error& error, std::uint32_t line, std::wstring_view file);
};
