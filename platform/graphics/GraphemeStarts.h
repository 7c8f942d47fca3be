#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::graphics {

// Where the text's grapheme clusters begin (a letter with its accents, an emoji sequence: what a
// reader takes for one character), as indexes into the text in ascending order, the first 0; an
// empty text has none. A word may be broken before any of them and never inside one.
std::vector<std::uint32_t> GraphemeStarts(std::wstring_view text);

}  // namespace platform::graphics
