/*
 * Layout and Draw both change the page, so the pages of drawing follow those of layout.
 */
#include "service/html/HTMLPageBreak.h"

#include "service/print/Document.h"

Rect HTMLPageBreak::Layout(Document* document, const Rect* area, int, int) {
    document->NewPage();
    // The top and bottom are 0, the top of the new page.
    return Rect{area->left, 0, area->right, 0};
}

void HTMLPageBreak::Draw(Document* document) { document->NewPage(); }
