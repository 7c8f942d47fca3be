/*
 * Reads the alignment from the attributes when the node is made; at layout it adds one text line
 * of height when the node has a blank line.
 */
#include "service/html/HTMLParagraph.h"

#include "service/print/Document.h"
#include "service/html/ParseAlignment.h"

HTMLParagraph::HTMLParagraph(const HTMLAttributes& attributes, bool blankLine)
    : m_Alignment(ParseAlignment(attributes)), m_BlankLine(blankLine) {}

Rect HTMLParagraph::Layout(Document* document, const Rect* area, int, int) {
    m_Rect = *area;
    // Uses the text height of the font current at layout time.
    if (m_BlankLine) m_Rect.bottom += document->GetTextHeight();
    return m_Rect;
}
