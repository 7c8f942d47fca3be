#include "service/html/HTMLText.h"

#include "service/Document.h"

Rect HTMLText::Layout(Document* document, const Rect* area, int, int) {
    m_SpaceWidth = document->GetTextExtent(L" ").cx;
    m_Width = document->GetTextExtent(m_Text).cx;
    const TextMetrics metrics = document->GetTextMetrics();
    m_Ascent = metrics.tmAscent;
    m_Height = metrics.tmHeight + metrics.tmExternalLeading;
    m_Rect = *area;
    return m_Rect;
}

void HTMLText::Draw(Document* document) { document->DrawText(m_Text, m_Rect, DT_TOP | DT_LEFT); }

int HTMLText::GetMinWidth(Document* document) { return document->GetTextExtent(m_Text).cx; }
