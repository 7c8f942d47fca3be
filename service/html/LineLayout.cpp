#include "service/html/LineLayout.h"

#include "base/CheckedCast.h"
#include "service/print/Document.h"
#include "service/html/Alignment.h"
#include "service/html/BreakWideWord.h"
#include "service/html/HTMLText.h"

#include <algorithm>

Rect LineLayout::Layout(Document* document, const std::vector<std::shared_ptr<IHTMLInlineNode>>& items,
                        int alignment, const Rect& area, int pageHeight, int pageWidth) {
    const int avail = area.right - area.left;
    // Measure every item (switches change the font here) and break greedily.
    m_Lines.clear();
    m_Pieces.clear();
    Line line;
    std::int64_t runHeight = 0;
    // Words written with no white space between them ("browser</a>.") break only in front of the
    // first of them.
    std::size_t joinStart = 0;
    bool joinsNext = false;
    const auto add = [&](Line& to, IHTMLInlineNode& item) {
        to.width += item.GetWidth(document) + item.GetSpaceWidth(document);
        to.height = std::max(to.height, item.GetHeight(document));
        to.ascent = std::max(to.ascent, item.GetAscent(document));
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        IHTMLInlineNode& item = *items[i];
        item.Layout(document, &area, pageHeight, pageWidth);
        const int w = item.GetWidth(document);
        const auto* text = CheckedCastOrNull<HTMLText>(&item, TV_HERE);
        const bool joined = text && joinsNext;
        if (text || w > 0) {
            if (!joined) joinStart = i;
            joinsNext = text && text->JoinsNext();
        }
        // A word wider than a whole line is broken into pieces below.
        const bool wide = text && w > avail;
        if (w > 0 && std::int64_t{line.width} + w > avail) {
            // Joined words go to the next line together only while they fit on one.
            std::int64_t group = w;
            for (std::size_t k = joinStart; joined && !wide && k < i; ++k) {
                group += items[k]->GetWidth(document) + items[k]->GetSpaceWidth(document);
            }
            if (!joined || wide || group > avail) {
                line.end = i;
                runHeight += line.height;
                m_Lines.push_back(line);
                line = Line{i, i};
            } else if (joinStart > line.first) {
                // The joined words before this one go to the next line with it.
                line = Line{line.first, joinStart};
                for (std::size_t k = line.first; k < joinStart; ++k) add(line, *items[k]);
                runHeight += line.height;
                m_Lines.push_back(line);
                line = Line{joinStart, joinStart};
                for (std::size_t k = joinStart; k < i; ++k) add(line, *items[k]);
            }
        }
        if (wide) {
            line = BreakWord(document, items, i, avail, line, runHeight);
        } else {
            add(line, item);
        }
    }
    line.end = items.size();
    runHeight += line.height;
    m_Lines.push_back(line);

    // Only a run taller than a page is split, and only between lines.
    const bool split = runHeight > pageHeight && area.top + runHeight > pageHeight;
    int y = area.top;
    std::uint32_t page = document->GetCurrentPage();
    m_FirstPage = page;
    for (Line& each : m_Lines) {
        if (split && y > 0 && std::int64_t{y} + each.height > pageHeight) {
            document->NewPage();
            page = document->GetCurrentPage();
            y = 0;
        }
        each.top = y;
        each.page = page;
        y += each.height;
    }
    for (std::size_t i = 0; i < m_Lines.size(); ++i) {
        Place(document, items, alignment, m_Lines[i], i + 1 == m_Lines.size(), area.left, area.right);
    }
    return Rect{area.left, area.top, area.right, y};
}

std::int32_t LineLayout::PieceOf(const Line& line, std::size_t i) {
    if (i == line.first && line.head >= 0) return line.head;
    if (i + 1 == line.end && line.tail >= 0) return line.tail;
    return -1;
}

LineLayout::Line LineLayout::BreakWord(Document* document, const std::vector<std::shared_ptr<IHTMLInlineNode>>& items,
                                       std::size_t index, int avail, Line line, std::int64_t& runHeight) {
    HTMLText& text = *CheckedCast<HTMLText>(items[index].get(), TV_HERE);
    const std::vector<WordPiece> parts = BreakWideWord(document, text.GetText(), text.GetWidth(document), avail);
    const int height = text.GetHeight(document);
    const int ascent = text.GetAscent(document);
    if (parts.size() < 2) {
        // One cluster wider than the line: it stands on a line of its own.
        line.width += text.GetWidth(document) + text.GetSpaceWidth(document);
        line.height = std::max(line.height, height);
        line.ascent = std::max(line.ascent, ascent);
        return line;
    }
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const auto piece = static_cast<std::int32_t>(m_Pieces.size());
        const bool last = p + 1 == parts.size();
        m_Pieces.push_back(Piece{parts[p], last, Rect{}});
        if (p > 0) {
            line = Line{index, index};
            line.head = piece;
        }
        line.width += parts[p].width + (last ? text.GetSpaceWidth(document) : 0);
        line.height = std::max(line.height, height);
        line.ascent = std::max(line.ascent, ascent);
        if (!last) {
            line.end = index + 1;
            line.tail = piece;
            runHeight += line.height;
            m_Lines.push_back(line);
        }
    }
    return line;
}

void LineLayout::Place(Document* document, const std::vector<std::shared_ptr<IHTMLInlineNode>>& items,
                       int alignment, const Line& line, bool last, int left, int right) {
    const int avail = right - left;
    int x = left;
    int gap = 0;
    // Words written with no white space between them ("browser</a>.") get no gap between them, nor
    // after the switches that stand between them.
    const auto insideJoin = [&](std::size_t i, bool joining) {
        if (const auto* text = CheckedCastOrNull<HTMLText>(items[i].get(), TV_HERE)) return text->JoinsNext();
        return joining && items[i]->GetWidth(document) == 0;
    };
    switch (alignment) {
    case alignment::kCentre: x = left + (avail - line.width) / 2; break;
    case alignment::kRight: x = left + avail - line.width; break;
    case alignment::kJustify: {
        int gaps = 0;
        bool joining = false;
        for (std::size_t i = line.first; i + 1 < line.end; ++i) {
            joining = insideJoin(i, joining);
            if (!joining) ++gaps;
        }
        if (gaps > 0) gap = (avail - line.width) / gaps;
        break;
    }
    default: break;
    }
    bool joining = false;
    for (std::size_t i = line.first; i < line.end; ++i) {
        IHTMLInlineNode& item = *items[i];
        const std::int32_t at = PieceOf(line, i);
        Piece* piece = at >= 0 ? &m_Pieces[static_cast<std::size_t>(at)] : nullptr;
        const int w = piece ? piece->part.width : item.GetWidth(document);
        const int s = piece && !piece->last ? 0 : item.GetSpaceWidth(document);
        joining = insideJoin(i, joining);
        int top = line.top;
        if (last) {
            // A last line is spread only while its gaps stay within twice each item's space.
            if (2 * s < gap) gap = 0;
            // Words of the last line stand on one baseline; images and switches keep the top.
            if (CheckedCastOrNull<HTMLText>(&item, 1062, L"htmltags")) {
                top = line.top + line.ascent - item.GetAscent(document);
            }
        }
        const Rect rect{x, top, right, line.top + line.height};
        if (piece) piece->rect = rect;
        // A broken word's own rectangle is that of its last piece.
        if (!piece || piece->last) item.SetRect(rect);
        x += s + w + (joining ? 0 : gap);
    }
}

void LineLayout::Draw(Document* document, const std::vector<std::shared_ptr<IHTMLInlineNode>>& items) const {
    // Pages are counted from where the run starts, as the page breaks of blocks are: a run that
    // starts in the last line of a page has its first line on the next one.
    const std::uint32_t start = document->GetCurrentPage();
    // The text of the broken word being drawn, read once for all its pieces.
    std::wstring word;
    std::size_t wordIndex = items.size();
    const auto drawPiece = [&](std::size_t index, const Piece& piece) {
        HTMLText& text = *CheckedCast<HTMLText>(items[index].get(), TV_HERE);
        if (wordIndex != index) {
            word = text.GetText();
            wordIndex = index;
        }
        text.DrawPart(document, word.substr(piece.part.begin, piece.part.end - piece.part.begin), piece.rect);
    };
    for (const Line& line : m_Lines) {
        // A run split over pages: the next page, with the font and colour current at this point.
        while (document->GetCurrentPage() < start + (line.page - m_FirstPage)) document->NewPage();
        for (std::size_t i = line.first; i < line.end && i < items.size(); ++i) {
            if (const std::int32_t at = PieceOf(line, i); at >= 0) {
                drawPiece(i, m_Pieces[static_cast<std::size_t>(at)]);
            } else {
                items[i]->Draw(document);
            }
        }
    }
}

void LineLayout::Move(int dx, int dy) {
    for (Piece& piece : m_Pieces) piece.rect = platform::graphics::Offset(piece.rect, dx, dy);
}
