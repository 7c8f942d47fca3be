#pragma once
#include "service/html/parser/HTMLAttributes.h"
#include "service/html/IHTMLBlockNode.h"

#include <string>

// An hr tag: a line of text height with a rule in it, half a line down. The rule is a two-tone frame
// (black top and left, grey bottom and right), or a solid black bar for noshade or size 1. It is
// placed within the node's own rectangle: a width in HTML pixels or a percentage of the
// rectangle's width, aligned left (the default), "center"/"centre" or "right".
class HTMLHorizontalRule : public IHTMLBlockNode {
public:
    explicit HTMLHorizontalRule(const HTMLAttributes& attributes);

    // The area plus one text line plus the thickness.
    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    void Draw(Document* document) override;
    int GetMinWidth(Document*) override { return 0; }

    // The size attribute (2 pixels when absent) in page units.
    int GetThickness() const;

private:
    std::wstring m_RuleWidth;  // as written; "100%" when absent
    std::wstring m_RuleAlign;  // lower-cased; "left" when absent
    std::wstring m_Size;       // lower-cased; "2" when absent
    bool m_NoShade;
};
