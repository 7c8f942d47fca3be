#pragma once
#include "service/html/parser/HTMLTag.h"

// Reads the tag that starts at `position` (on its "<"), in one pass over the text, never past `end`.
// Leaves `position` on the tag's ">" or at `end` when the text stops inside the tag; nothing in a
// tag is an error. Character references in values are not decoded.
HTMLTag ReadHTMLTag(const wchar_t*& position, const wchar_t* end);
