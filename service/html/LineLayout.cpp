#include "service/html/LineLayout.h"

#include "base/CheckedCast.h"
#include "service/print/Document.h"
#include "service/html/Alignment.h"
#include "service/html/HTMLText.h"

#include <algorithm>

Rect LineLayout::Layout(Document* document, const std::vector<std::shared_ptr<IHTMLInlineNode>>& items,
                        int alignment, const Rect& area, int pageHeight, int pageWidth) {
    const int avail = area.right - area.left;
    // Measure every item (switches change the font here) and break greedily.
    m_Lines.clear();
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
        if (w > 0 && std::int64_t{line.width} + w > avail) {
            if (!joined) {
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
        add(line, item);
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

void LineLayout::Place(Document* document, const std::vector<std::shared_ptr<IHTMLInlineNode>>& items,
                       int alignment, const Line& line, bool last, int left, int right) const {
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
        const int w = item.GetWidth(document);
        const int s = item.GetSpaceWidth(document);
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
        item.SetRect(Rect{x, top, right, line.top + line.height});
        x += s + w + (joining ? 0 : gap);
    }
}

void LineLayout::Draw(Document* document, const std::vector<std::shared_ptr<IHTMLInlineNode>>& items) const {
    // Pages are counted from where the run starts, as the page breaks of blocks are: a run that
    // starts in the last line of a page has its first line on the next one.
    const std::uint32_t start = document->GetCurrentPage();
    std::size_t next = 0;
    for (const Line& line : m_Lines) {
        // A run split over pages: the next page, with the font and colour current at this point.
        while (document->GetCurrentPage() < start + (line.page - m_FirstPage)) document->NewPage();
        for (; next < line.end && next < items.size(); ++next) items[next]->Draw(document);
    }
    for (; next < items.size(); ++next) items[next]->Draw(document);
}
