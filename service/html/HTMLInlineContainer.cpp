/*
 * Holds a run of inline items and hands layout and drawing to its LineLayout along with those
 * items. SetRect moves the items and the laid-out lines together by the same offset. The minimum
 * width chains words that are joined without white space, and the maximum width measures every
 * item on a single line.
 */
#include "service/html/HTMLInlineContainer.h"

#include "base/CheckedCast.h"
#include "service/html/HTMLText.h"
#include "service/html/MoveNodes.h"

#include <algorithm>
#include <climits>
#include <cstdint>

using platform::graphics::Rect;

void HTMLInlineContainer::SetRect(const Rect& rect) {
    // Both moves take their offset from the old m_Rect, so it is replaced only afterwards.
    MoveNodes(m_Items, m_Rect, rect);
    m_Lines.Move(rect.left - m_Rect.left, rect.top - m_Rect.top);
    m_Rect = rect;
}

Rect HTMLInlineContainer::Layout(Document* document, const Rect* area, int pageHeight, int pageWidth) {
    m_Rect = m_Lines.Layout(document, m_Items, m_Alignment, *area, pageHeight, pageWidth);
    return m_Rect;
}

void HTMLInlineContainer::Draw(Document* document) { m_Lines.Draw(document, m_Items); }

int HTMLInlineContainer::GetMinWidth(Document* document) {
    // Words joined without white space cannot be broken apart: they count as one.
    int width = 0;
    std::int64_t joined = 0;
    bool joinsNext = false;
    for (const auto& item : m_Items) {
        const int min = item->GetMinWidth(document);
        const int space = item->GetSpaceWidth(document);
        const auto* text = CheckedCastOrNull<HTMLText>(item.get(), TV_HERE);
        if (text || min > 0) {
            // For example, "foo" joined to "bar" counts foo's minimum plus space, then adds bar's.
            // A non-text item with width starts a new chain; an item that is neither text nor has
            // a positive width is skipped and leaves the chain intact.
            joined = (text && joinsNext ? joined : 0) + min + space;
            joinsNext = text && text->JoinsNext();
            // The chain sum is capped at INT_MAX so that the result fits in an int.
            width = std::max<std::int64_t>(width, std::min<std::int64_t>(joined, INT_MAX));
        }
    }
    return width;
}

int HTMLInlineContainer::GetMaxWidth(Document* document, int pageHeight) {
    // Each item is laid out in a zero area with page width 0 to measure it, and its rectangle is
    // then restored so that measuring does not move it. For an image, a page width of 0 skips the
    // width fit.
    const Rect scratch{0, 0, 0, 0};
    int width = 0;
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        HTMLNode& item = *m_Items[i];
        const Rect kept = item.GetRect();
        item.Layout(document, &scratch, pageHeight, 0);
        item.SetRect(kept);
        width += m_Items[i]->GetWidth(document);
        if (i + 1 < m_Items.size()) width += m_Items[i]->GetSpaceWidth(document);
    }
    return width;
}

void HTMLInlineContainer::SetAlignment(int* alignment) {
    // The inherited code is taken only while the run has code 0 and the pointer is not null.
    if (m_Alignment == 0 && alignment) m_Alignment = *alignment;
}
