#pragma once
#include "service/html/parser/HTMLAttributes.h"
#include "service/html/IHTMLBlockNode.h"

// A p tag: a blank line (unless it follows another paragraph), and the alignment for the line the
// parser opens after it.
class HTMLParagraph : public IHTMLBlockNode {
public:
    HTMLParagraph(const HTMLAttributes& attributes, bool blankLine);

    // One text line of the current font when there is a blank line, else no height.
    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    void Draw(Document*) override {}
    int GetMinWidth(Document*) override { return 0; }

    int GetAlignment() const { return m_Alignment; }
    bool HasBlankLine() const { return m_BlankLine; }

private:
    int m_Alignment;
    bool m_BlankLine;
};
