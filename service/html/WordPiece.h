#pragma once
#include <cstdint>

// A part of a word that is wider than its line: the characters [begin, end) of the word's text
// and their width in the word's font.
struct WordPiece {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    int width = 0;
};
