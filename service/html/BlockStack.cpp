#include "service/html/BlockStack.h"

#include "service/print/Document.h"

Rect BlockStack::Layout(Document* document, const std::vector<std::shared_ptr<HTMLNode>>& children, const Rect& area,
                        int pageHeight, int pageWidth) {
    const Rect stack{area.left, area.top, area.right, area.top};
    Rect cur = stack;
    m_PageBefore.assign(children.size(), false);
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Kept here rather than in the document's one saved state, which the blocks inside a
        // table cell save over.
        const Document::FontState before = document->GetFontState();
        const int start = cur.top;
        const std::uint32_t startPage = document->GetCurrentPage();
        cur = children[i]->Layout(document, &cur, pageHeight, pageWidth);
        cur.right = stack.right;
        // A child that went on to later pages by itself (lines, table rows) has placed its own
        // breaks; moving it would only leave a gap, and would lay out every nested level again.
        if (cur.bottom > pageHeight && start > 0 && document->GetCurrentPage() == startPage) {
            m_PageBefore[i] = true;
            document->NewPage();
            document->SetFontState(before);
            // Again at the top of the new page, in an area as high as the child was: a node of fixed
            // height adds its height to the bottom of the area it gets.
            cur.bottom -= cur.top;
            cur.top = 0;
            cur = children[i]->Layout(document, &cur, pageHeight, pageWidth);
            cur.right = stack.right;
        }
        cur.top = cur.bottom;
    }
    return Rect{stack.left, stack.top, stack.right, cur.bottom};
}

void BlockStack::Draw(Document* document, const std::vector<std::shared_ptr<HTMLNode>>& children) const {
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i < m_PageBefore.size() && m_PageBefore[i]) document->NewPage();
        children[i]->Draw(document);
    }
}
