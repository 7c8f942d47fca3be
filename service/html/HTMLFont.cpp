/*
 * Turns a font tag into a font pushed on the document's stack when the tag opens. A closing tag
 * pops whatever font is on top.
 */
#include "service/html/HTMLFont.h"

#include "service/print/Document.h"

#include <memory>

namespace {

// Maps the listed relative sizes to absolute ones, so "+1" becomes "4". Any other text, such as
// "+5" or "3", passes unchanged.
std::wstring AbsoluteSize(const std::wstring& size) {
    static const std::pair<const wchar_t*, const wchar_t*> kRelative[] = {
        {L"-2", L"1"}, {L"-1", L"2"}, {L"+1", L"4"}, {L"+2", L"5"}, {L"+3", L"6"}, {L"+4", L"7"}};
    for (const auto& [relative, absolute] : kRelative) {
        if (size == relative) return absolute;
    }
    return size;
}

}  // namespace

HTMLFont::HTMLFont(const HTMLAttributes& attributes, bool closing) : m_Closing(closing) {
    if (const auto colour = attributes.find(L"color"); colour != attributes.end()) {
        m_Colour = Colour(colour->second);
        m_HasColour = true;
    }
    if (const auto face = attributes.find(L"face"); face != attributes.end()) m_Face = face->second;
    if (const auto size = attributes.find(L"size"); size != attributes.end()) m_Size = AbsoluteSize(size->second);
}

void HTMLFont::Apply(Document* document) {
    if (m_Closing) {
        document->PopFont();
        return;
    }
    // m_HasColour stays false, so the current font's colour is read again on every Apply.
    if (!m_HasColour) m_Colour = document->GetCurrentFont()->GetColour();
    document->PushFont(std::make_shared<Font>(document->GetFontList(), m_Face, m_Colour, m_Size));
}
