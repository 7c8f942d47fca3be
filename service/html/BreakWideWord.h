#pragma once
#include "service/html/WordPiece.h"

#include <string_view>
#include <vector>

class Document;

// Breaks a word wider than `width` into pieces that each fit it, measured in the document's current
// font (the word's own). A piece ends where a run of spaces begins when one fits (a plain-text line
// is one word of non-breaking spaces), the run itself going with no piece; otherwise it ends at the
// last grapheme cluster that fits, and it holds at least one cluster, so a cluster wider than
// `width` is a piece of its own. Spaces at the start of the word stay with the first piece.
// `wordWidth` is the whole word's measure, used only to guess how much of it fits a line.
std::vector<WordPiece> BreakWideWord(Document* document, std::wstring_view word, int wordWidth, int width);
