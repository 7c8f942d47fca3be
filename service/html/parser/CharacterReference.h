#pragma once
#include <string>
#include <string_view>

// Where a reference is written. In an attribute value a name without its ";" that runs on into a
// letter, a digit or "=" is left as written, so that a link's "?a=1&copy=2" keeps its parameter.
enum class ReferencePlace { Text, AttributeValue };

// At "&": appends what the reference stands for to `word` and leaves `position` on the last
// character it took, or appends "&" alone and leaves `position` on the "&" when the text there is
// no reference, so the rest reads as plain text.
//
// Numeric references ("&#65;", "&#x41", "&#X41;") end after their digits and take a ";" that
// follows at once. 128 to 159 are read as windows-1252 ("&#128;" is "€"); 0, surrogates and values
// outside Unicode give U+FFFD; no digits is no reference. Named references are the HTML table's
// names ("&rsquo;", "&euro;", ...; some give two characters), matched with their case, followed by
// ";" or the end of the text; the older names HTML also reads without the ";" ("&copy 2026",
// "&amp", "&notit;" as "¬it;") are matched as the longest such name. "&nbsp" gives a plain space,
// so that words joined by it stay one word.
void DecodeCharacterReference(const wchar_t*& position, const wchar_t* end, std::wstring& word,
                              ReferencePlace place = ReferencePlace::Text);

// An attribute value as written, with its references decoded.
std::wstring DecodeAttributeValue(std::wstring_view value);
