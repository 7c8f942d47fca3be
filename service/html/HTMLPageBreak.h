#pragma once
#include "service/html/parser/HTMLAttributes.h"
#include "service/html/IHTMLBlockNode.h"

// A pagebreak tag: what follows starts at the top of the next page.
class HTMLPageBreak : public IHTMLBlockNode {
public:
    HTMLPageBreak() = default;
    // The parser's form; a page break has no attributes, and a closing tag breaks the page too.
    HTMLPageBreak(const HTMLAttributes& /*attributes*/, bool /*closing*/) {}

    // Goes to the next page and returns {left, 0, right, 0} of the area; its own rectangle stays.
    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    void Draw(Document* document) override;
    int GetMinWidth(Document*) override { return 0; }
    int GetMaxWidth(Document*, int) override { return 0; }
};
