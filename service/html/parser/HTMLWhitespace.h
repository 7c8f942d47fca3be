#pragma once

// White space of HTML text: space, tab, line feed and carriage return (no vertical tab or form feed).
inline bool IsHTMLWhitespace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// Moves `position` over a run of white space, never past `end`.
inline void SkipHTMLWhitespace(const wchar_t*& position, const wchar_t* end) {
    while (position < end && IsHTMLWhitespace(*position)) ++position;
}
