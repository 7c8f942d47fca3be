#pragma once
#include "base/Strings.h"
#include "service/html/parser/HTMLAttributes.h"
#include "service/html/HTMLStyleSwitch.h"

#include <string>

// A font tag. An opening tag pushes a new font each time it is applied: its faces, its size and its
// colour, or without a colour attribute the colour of the font current at that moment. A closing
// tag pops one font (never the document's default one).
class HTMLFont : public HTMLStyleSwitch {
public:
    // Relative sizes "-2" to "+4" become the sizes 1 to 7 around 3; other values pass as written.
    HTMLFont(const HTMLAttributes& attributes, bool closing);
    void Apply(Document* document) override;
    bool IsClosing() const { return m_Closing; }

    const std::wstring& GetFace() const { return m_Face; }
    const std::wstring& GetSize() const { return m_Size; }

private:
    std::wstring m_Face;
    std::wstring m_Size;
    Colour m_Colour;
    bool m_HasColour = false;
    bool m_Closing;
};
