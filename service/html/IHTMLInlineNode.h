#pragma once
#include "service/html/HTMLNode.h"

// An item of a line: a word, a style switch or an image. The four values are those of the item's
// last layout, in 0.01 mm; a style switch has none of them (all 0).
class IHTMLInlineNode : public HTMLNode {
public:
    virtual int GetWidth(Document* document) = 0;
    // The line height the item needs.
    virtual int GetHeight(Document* document) = 0;
    // The space that follows the item on its line.
    virtual int GetSpaceWidth(Document* document) = 0;
    // From the item's top to its baseline; 0 for what has none.
    virtual int GetAscent(Document* document) = 0;
};
