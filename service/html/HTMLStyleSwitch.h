#pragma once
#include "service/html/IHTMLInlineNode.h"

// An item of no size that changes the document's font state (b, i, u and font tags). It applies
// itself each time it is laid out, measured or drawn, so the words after it are measured and drawn
// in the same font; nothing undoes it at the end of its line or block.
class HTMLStyleSwitch : public IHTMLInlineNode {
public:
    virtual void Apply(Document* document) = 0;

    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    void Draw(Document* document) override { Apply(document); }
    int GetMinWidth(Document* document) override;

    int GetWidth(Document*) override { return 0; }
    int GetHeight(Document*) override { return 0; }
    int GetSpaceWidth(Document*) override { return 0; }
    int GetAscent(Document*) override { return 0; }
};
