#pragma once
#include "service/html/IHTMLContainer.h"
#include "service/html/BlockStack.h"

#include <memory>
#include <vector>

// Block nodes stacked vertically (see BlockStack). The root of every tree is one; so is the
// content of a table cell.
class HTMLBlockContainer : public IHTMLContainer {
public:
    void SetRect(const platform::graphics::Rect& rect) override;
    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    void Draw(Document* document) override;
    // The largest of the children's; 0 without children.
    int GetMinWidth(Document* document) override;
    int GetMaxWidth(Document* document, int pageHeight) override;
    // Hands the code to the line runs among the children.
    void SetAlignment(int* alignment) override;

    void AddChild(std::shared_ptr<HTMLNode> child) override;
    std::shared_ptr<HTMLNode>& GetChild(unsigned index) override;
    std::size_t GetChildCount() const override { return m_Children.size(); }

private:
    std::vector<std::shared_ptr<HTMLNode>> m_Children;
    BlockStack m_Stack;
};
