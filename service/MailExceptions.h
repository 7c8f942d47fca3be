#pragma once
#include "common/Exception.h"

#include <cstdint>
#include <string_view>

// Failures of the mail sessions. Both take the calling thread's last error of the mail layer.
// IMAP: "Error: <code> <text> (<line> <file>)"; POP3 leaves the code out of the text:
// "Error: <text> (<line> <file>)". Both carry the code.
class PopException : public Exception {
public:
    PopException(std::uint32_t line, std::wstring_view file);
};

class ImapException : public Exception {
public:
    ImapException(std::uint32_t line, std::wstring_view file);
};
