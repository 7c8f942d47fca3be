#pragma once
#include <string>
#include <vector>

// A piece of an evaluated template: literal text written by the user, or the value of a variable
// (which comes from a message and so is outside input).
struct TextPiece {
    std::wstring text;
    bool literal = true;
};

using TextPieces = std::vector<TextPiece>;
