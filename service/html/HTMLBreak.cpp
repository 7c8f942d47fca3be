/*
 * Layout grows the given area down by the current font's text height.
 */
#include "service/html/HTMLBreak.h"

#include "service/print/Document.h"

Rect HTMLBreak::Layout(Document* document, const Rect* area, int, int) {
    m_Rect = *area;
    m_Rect.bottom += document->GetTextHeight();
    return m_Rect;
}
