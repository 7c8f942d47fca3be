#pragma once
#include "service/html/parser/HTMLAttributes.h"

#include <string>

// One tag as written: its name in its own case, whether it closes ("</b>") or ends with a slash
// ("<br/>"), and its attributes (names lower-cased, values as written, the last of a repeated name).
struct HTMLTag {
    std::wstring name;
    bool closing = false;
    bool trailingSlash = false;
    HTMLAttributes attributes;
};
