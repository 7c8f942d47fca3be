#pragma once
#include <string>

namespace tavrelpdf {

// UTF-8 from a wide (UTF-32) string; characters that are not Unicode scalar values become U+FFFD.
std::string ToUtf8(const wchar_t* text);
// Wide text from ASCII or UTF-8; malformed sequences become U+FFFD.
std::wstring FromUtf8(const std::string& text);

}  // namespace tavrelpdf
