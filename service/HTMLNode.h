#pragma once
#include "platform/graphics/Rect.h"

class Document;

// A node of the HTML tree: laid out on the pages of a document, then drawn there. Rectangles are
// in 0.01 mm, y growing downwards from the top of a page's layout area.
class HTMLNode {
public:
    HTMLNode() = default;
    HTMLNode(const HTMLNode&) = delete;
    HTMLNode& operator=(const HTMLNode&) = delete;
    virtual ~HTMLNode() = default;

    virtual void SetRect(const platform::graphics::Rect& rect) { m_Rect = rect; }
    virtual platform::graphics::Rect GetRect() const { return m_Rect; }
    // Lays the node out inside `area` on the document's current page; returns the rectangle it
    // takes. May change the document's font state and current page.
    virtual platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                            int pageWidth) = 0;
    virtual void Draw(Document* document) = 0;
    virtual int GetMinWidth(Document* document) = 0;
    virtual int GetMaxWidth(Document* /*document*/, int /*pageHeight*/) { return 0; }
    virtual void SetAlignment(int* /*alignment*/) {}

protected:
    platform::graphics::Rect m_Rect;
};
