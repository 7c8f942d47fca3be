/*
 * A single word, kept as UTF-8 to keep the node small. Layout measures it and its space in the
 * current font and stores the font's number, and Draw uses that stored font.
 */
#include "service/html/HTMLText.h"

#include "base/Strings.h"
#include "service/print/Document.h"

#include <algorithm>

// Every word of a mail is one node, so its size is fixed at compile time.
static_assert(sizeof(HTMLText) <= 56, "a word's node grows with every word of a mail");

namespace {

std::int16_t TextFieldOf(int value) {
    // Saturates an oversized metric instead of letting it wrap in 16 bits.
    return static_cast<std::int16_t>(std::clamp<int>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

HTMLText::HTMLText(std::wstring_view text) : m_Text(ToNarrow(text, CP_UTF8)) {}

std::wstring HTMLText::GetText() const { return ToWide(m_Text.View(), CP_UTF8); }

Rect HTMLText::Layout(Document* document, const Rect* area, int, int) {
    // A word joined to the next gets no space after it.
    m_SpaceWidth = m_JoinsNext ? 0 : document->GetTextExtent(L" ").cx;
    m_Width = document->GetTextExtent(GetText()).cx;
    const TextMetrics metrics = document->GetTextMetrics();
    m_Ascent = TextFieldOf(metrics.tmAscent);
    m_Height = TextFieldOf(metrics.tmHeight + metrics.tmExternalLeading);
    // Stored so that Draw uses the font the word was measured in.
    m_Font = document->GetSelectedFontNumber();
    m_Rect = *area;
    return m_Rect;
}

void HTMLText::Draw(Document* document) { document->DrawTextInFont(m_Font, GetText(), m_Rect, DT_TOP | DT_LEFT); }

void HTMLText::DrawPart(Document* document, const std::wstring& part, const Rect& rect) const {
    document->DrawTextInFont(m_Font, part, rect, DT_TOP | DT_LEFT);
}

// Measured anew each call; the stored measures stay untouched.
int HTMLText::GetMinWidth(Document* document) { return document->GetTextExtent(GetText()).cx; }
