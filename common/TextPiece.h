#pragma once
#include <string>
#include <vector>

// A piece of an evaluated template: literal text written by the user, or the value of a variable
// (which comes from a message and so is outside input).
struct TextPiece {
    std::wstring text;
    bool literal = true;
    // A value that only the template's own text shapes: a date written by its format, whose
    // separators are the format's.
    bool shapedByTemplate = false;
};

using TextPieces = std::vector<TextPiece>;
