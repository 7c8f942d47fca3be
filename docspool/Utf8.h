#pragma once
#include <string>

namespace docspool {

// Wide text from UTF-8 (the form of arguments on this system); malformed bytes become U+FFFD.
std::wstring FromUtf8(const std::string& text);
// UTF-8 from wide text.
std::string ToUtf8(const std::wstring& text);

}  // namespace docspool
