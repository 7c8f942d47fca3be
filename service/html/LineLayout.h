#pragma once
#include "platform/graphics/Rect.h"
#include "service/html/IHTMLInlineNode.h"
#include "service/html/WordPiece.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Inline items broken into lines and placed on them.
//
// Lines are filled greedily: every item is followed by its own space width, and an item of some
// width that would pass the right edge starts a new line. A word wider than the whole line is
// broken into pieces (see BreakWideWord) that fill lines of their own, its last piece going on
// like a word; words written with no white space between them move to the next line together
// while they fit on one. Alignment centre and right shift a line by what is left of it (its trailing space
// counted); justify spreads what is left over the gaps between its items, except between words
// written with no white space between them. On the last line, words
// share one baseline and a justify gap wider than twice an item's space width stops being spread.
//
// Pages: a run that fits on what is left of the page stays; one that does not, but fits on a page,
// is left for the block above to move whole; a run taller than a page goes on at a line boundary on
// the next page, and each line remembers its page (counted from the run's first) for drawing.
class LineLayout {
public:
    // Measures and places the items in `area`; returns {left, top, right, bottom of the last line}
    // (the bottom on the page where the run ends).
    platform::graphics::Rect Layout(Document* document, const std::vector<std::shared_ptr<IHTMLInlineNode>>& items,
                                    int alignment, const platform::graphics::Rect& area, int pageHeight, int pageWidth);
    // Draws the items in order, going on to the next page where a line did.
    void Draw(Document* document, const std::vector<std::shared_ptr<IHTMLInlineNode>>& items) const;
    // Moves the pieces of broken words with their run (the items move themselves).
    void Move(int dx, int dy);

private:
    struct Line {
        std::size_t first = 0;  // index of its first item
        std::size_t end = 0;    // one past its last item
        int width = 0;          // the items' widths and space widths
        int height = 0;
        int ascent = 0;
        int top = 0;
        std::uint32_t page = 0;
        // Pieces of a broken word (indexes into m_Pieces) that stand for the line's first and last
        // item; the same one for a line that holds nothing else.
        std::int32_t head = -1;
        std::int32_t tail = -1;
    };
    struct Piece {
        WordPiece part;
        bool last = false;  // the word's last piece, followed by its space
        platform::graphics::Rect rect;
    };
    // The piece (an index into m_Pieces) that stands for item `i` of `line`, or -1: the item is whole.
    static std::int32_t PieceOf(const Line& line, std::size_t i);
    // Breaks the word at `index` into lines: its first piece ends `line`, which is pushed, and its
    // last piece begins the line returned.
    Line BreakWord(Document* document, const std::vector<std::shared_ptr<IHTMLInlineNode>>& items, std::size_t index,
                   int avail, Line line, std::int64_t& runHeight);
    void Place(Document* document, const std::vector<std::shared_ptr<IHTMLInlineNode>>& items, int alignment,
               const Line& line, bool last, int left, int right);

    std::vector<Line> m_Lines;
    std::vector<Piece> m_Pieces;
    std::uint32_t m_FirstPage = 0;  // the page where the last layout started the run
};
