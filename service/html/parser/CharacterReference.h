#pragma once
#include <string>

// At "&" in running text: appends what the reference stands for to `word` and leaves `position` on
// the last character it took, or appends "&" alone and leaves `position` on the "&" when the text
// there is no reference, so the rest reads as plain text.
//
// Numeric references ("&#65;", "&#x41", "&#X41;") end after their digits and take a ";" that
// follows at once. Values outside Unicode and surrogates give U+FFFD; no digits, or the value 0,
// are no reference. Named references are the HTML table's names ("&rsquo;", "&euro;", ...; some give
// two characters), matched with their case, up to a ";" or the end of the text; "&nbsp" gives a
// plain space, so that words joined by it stay one word.
void DecodeCharacterReference(const wchar_t*& position, const wchar_t* end, std::wstring& word);
