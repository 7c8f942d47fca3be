#pragma once
#include "platform/graphics/Rect.h"
#include "service/html/HTMLNode.h"

#include <memory>
#include <vector>

// Block nodes one below the other, and where they go to a new page: a child that ends past the
// bottom of the page it started on is laid out again at the top of the next page, once, with the
// font state it started with. A child that went on to later pages by itself stays where it began. A child already at the top of its page stays there (a new page would only leave this one
// empty); one taller than a page then runs on by itself where it can (lines do) or overflows.
// The page changes belong to one layout: the next layout (the next copy) decides afresh, so every
// copy gets the same pages.
class BlockStack {
public:
    // Lays out the children from the top of `area`; returns {left, top, right, bottom of the last}.
    platform::graphics::Rect Layout(Document* document, const std::vector<std::shared_ptr<HTMLNode>>& children,
                                    const platform::graphics::Rect& area, int pageHeight, int pageWidth);
    // Draws the children in order, going to the next page where the layout did.
    void Draw(Document* document, const std::vector<std::shared_ptr<HTMLNode>>& children) const;

private:
    std::vector<bool> m_PageBefore;  // by child index
};
