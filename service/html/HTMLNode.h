#pragma once
#include "platform/graphics/Rect.h"

class Document;

// A node of the HTML tree. The parser builds the tree once; for every printed copy the tree is laid
// out on the pages of a fresh Document and then drawn there, both passes walking the nodes in the
// same order, so the style switches and page changes met while drawing repeat those of the layout.
// Rectangles are in 0.01 mm; x grows to the right from the left of the content area, y downwards
// from 0 at the top of the content area of the page the node stands on. Nodes are held by shared
// pointers and never point to their parents.
class HTMLNode {
public:
    HTMLNode() = default;
    HTMLNode(const HTMLNode&) = delete;
    HTMLNode& operator=(const HTMLNode&) = delete;
    virtual ~HTMLNode() = default;

    // Moves the node to `rect`; containers move their children by the same offset.
    virtual void SetRect(const platform::graphics::Rect& rect) { m_Rect = rect; }
    virtual platform::graphics::Rect GetRect() const { return m_Rect; }
    // Lays the node out inside `area` on the document's current page and returns the rectangle it
    // takes; its bottom is the next free y. The node starts at the top of the area; a node of fixed
    // height adds it to the bottom of the area. pageHeight and pageWidth are those of a page's
    // content area: a bottom past pageHeight belongs on the next page. May change the document's
    // font state and current page.
    virtual platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                            int pageWidth) = 0;
    // Draws the node at its rectangle, on the document's current page.
    virtual void Draw(Document* document) = 0;
    // The narrowest width the node can be laid out in. May apply style switches.
    virtual int GetMinWidth(Document* document) = 0;
    // The width the node takes when nothing in it is broken. May apply style switches.
    virtual int GetMaxWidth(Document* /*document*/, int /*pageHeight*/) { return 0; }
    // Hands an inherited alignment code (see Alignment.h) down to the lines below the node.
    virtual void SetAlignment(int* /*alignment*/) {}

protected:
    platform::graphics::Rect m_Rect;
};
