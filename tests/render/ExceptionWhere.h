#pragma once
#include "base/Exception.h"
#include "base/Strings.h"

#include <string>

// The line and source file at the end of an Exception's text, as "(52 dc)".
inline std::string Where(const Exception& e) {
    const std::wstring& text = e.GetMessage();
    const auto open = text.rfind(L'(');
    return ToNarrow(open == std::wstring::npos ? text : text.substr(open));
}
