#pragma once

// Alignment codes of paragraphs, table rows and cells, and of the lines they hand them to. The
// line layout takes every other code as left.
namespace alignment {
constexpr int kNone = 0;
constexpr int kLeft = 1;
constexpr int kCentre = 2;
constexpr int kRight = 3;
constexpr int kJustify = 4;
}  // namespace alignment
