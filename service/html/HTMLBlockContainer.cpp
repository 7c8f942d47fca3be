/*
 * Keeps a block container's children in order and leaves their layout and drawing to its
 * BlockStack. The stack records where each child was moved to a new page during Layout, so Draw
 * must follow a Layout to break pages the same way. Both widths are the widest child's.
 */
#include "service/html/HTMLBlockContainer.h"

#include "base/CheckedCast.h"
#include "service/html/HTMLInlineContainer.h"
#include "service/html/MoveNodes.h"

#include <algorithm>

using platform::graphics::Rect;

// MoveNodes needs the old rectangle as well as the new one, so m_Rect is replaced only after it
// runs.
void HTMLBlockContainer::SetRect(const Rect& rect) {
    MoveNodes(m_Children, m_Rect, rect);
    m_Rect = rect;
}

Rect HTMLBlockContainer::Layout(Document* document, const Rect* area, int pageHeight, int pageWidth) {
    m_Rect = m_Stack.Layout(document, m_Children, *area, pageHeight, pageWidth);
    return m_Rect;
}

// Before any Layout the stack's break list is empty, and children draw with no page changes.
void HTMLBlockContainer::Draw(Document* document) { m_Stack.Draw(document, m_Children); }

int HTMLBlockContainer::GetMinWidth(Document* document) {
    int width = 0;
    for (const auto& child : m_Children) width = std::max(width, child->GetMinWidth(document));
    return width;
}

int HTMLBlockContainer::GetMaxWidth(Document* document, int pageHeight) {
    int width = 0;
    for (const auto& child : m_Children) width = std::max(width, child->GetMaxWidth(document, pageHeight));
    return width;
}

void HTMLBlockContainer::SetAlignment(int* alignment) {
    for (const auto& child : m_Children) {
        if (auto* line = CheckedCastOrNull<HTMLInlineContainer>(child.get(), 1163, L"htmltags")) {
            line->SetAlignment(alignment);
        }
    }
}

void HTMLBlockContainer::AddChild(std::shared_ptr<HTMLNode> child) { m_Children.push_back(std::move(child)); }

// at() throws std::out_of_range for an index past the last child.
std::shared_ptr<HTMLNode>& HTMLBlockContainer::GetChild(unsigned index) { return m_Children.at(index); }
