#pragma once
#include "service/html/IHTMLBlockNode.h"

// A br tag that ends no open line: an empty line of the current font.
class HTMLBreak : public IHTMLBlockNode {
public:
    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    void Draw(Document*) override {}
    int GetMinWidth(Document*) override { return 0; }
    int GetMaxWidth(Document*, int) override { return 0; }
};
