#pragma once
#include <string>
#include <string_view>

// A library's error text as the exceptions of the mail, MIME, SMTP and HTTP libraries carry it:
// cut to the 259 characters that the libraries' text buffer of 260 holds.
std::wstring LibraryErrorText(std::wstring text);
// The same for a UTF-8 text of the platform layer.
std::wstring LibraryErrorText(std::string_view utf8);
