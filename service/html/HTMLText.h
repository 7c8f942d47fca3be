#pragma once
#include "service/html/IHTMLInlineNode.h"
#include "service/html/WordText.h"

#include <cstdint>
#include <string>
#include <string_view>

// One word. The space after it is not part of it: a word is followed on its line by one space of its
// own font. Its measures are those of its last layout.
class HTMLText : public IHTMLInlineNode {
public:
    explicit HTMLText(std::wstring_view text);

    // Measures the word in the current font; returns the area (its line places it later).
    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    // The word at the top-left of its rectangle, clipped to it, in the current colour and in the
    // font it was measured in: where the two passes' font states part (unclosed tags inside
    // tables), its place was still worked out with that font's widths.
    void Draw(Document* document) override;
    // A piece of the word (one broken over lines) at the top-left of `rect`, in the word's font.
    void DrawPart(Document* document, const std::wstring& part, const platform::graphics::Rect& rect) const;
    // The word's width in the current font; its measures stay.
    int GetMinWidth(Document* document) override;

    int GetWidth(Document*) override { return m_Width; }
    // The font's cell height plus its external leading.
    int GetHeight(Document*) override { return m_Height; }
    int GetSpaceWidth(Document*) override { return m_SpaceWidth; }
    int GetAscent(Document*) override { return m_Ascent; }

    std::wstring GetText() const;

    // The next word follows this one with no white space between them in the source
    // ("browser</a>."): no space after this word, and no line break between the two.
    void SetJoinsNext() { m_JoinsNext = true; }
    bool JoinsNext() const { return m_JoinsNext; }

private:
    WordText m_Text;
    int m_SpaceWidth = 0;
    int m_Width = 0;
    // A font's cell is a few centimetres at most: 16 bits each, and 16 for the font's number,
    // keep the node at 56 bytes, so a long mail's words take no more memory for them.
    std::int16_t m_Height = 0;
    std::int16_t m_Ascent = 0;
    std::uint16_t m_Font = 0;  // the document's number of the font of the last layout
    bool m_JoinsNext = false;
};
