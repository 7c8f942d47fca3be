#include "service/html/HTMLInlineContainer.h"

#include "service/html/layout/MoveNodes.h"

#include <algorithm>

using platform::graphics::Rect;

void HTMLInlineContainer::SetRect(const Rect& rect) {
    MoveNodes(m_Items, m_Rect, rect);
    m_Rect = rect;
}

Rect HTMLInlineContainer::Layout(Document* document, const Rect* area, int pageHeight, int pageWidth) {
    m_Rect = m_Lines.Layout(document, m_Items, m_Alignment, *area, pageHeight, pageWidth);
    return m_Rect;
}

void HTMLInlineContainer::Draw(Document* document) { m_Lines.Draw(document, m_Items); }

int HTMLInlineContainer::GetMinWidth(Document* document) {
    int width = 0;
    for (const auto& item : m_Items) {
        width = std::max(width, item->GetMinWidth(document) + item->GetSpaceWidth(document));
    }
    return width;
}

int HTMLInlineContainer::GetMaxWidth(Document* document, int pageHeight) {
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
    if (m_Alignment == 0 && alignment) m_Alignment = *alignment;
}
