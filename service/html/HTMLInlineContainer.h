#pragma once
#include "service/html/IHTMLBlockNode.h"
#include "service/html/IHTMLInlineNode.h"
#include "service/html/LineLayout.h"

#include <memory>
#include <vector>

// A run of inline items (words, style switches, images) broken into lines (see LineLayout).
class HTMLInlineContainer : public IHTMLBlockNode {
public:
    // The alignment code of the paragraph before the run, else alignment::kNone.
    explicit HTMLInlineContainer(int alignment = 0) : m_Alignment(alignment) {}

    void AddItem(std::shared_ptr<IHTMLInlineNode> item) { m_Items.push_back(std::move(item)); }
    // Gives back the room kept for more items; for when the run is complete.
    void ShrinkToFit() { m_Items.shrink_to_fit(); }
    const std::vector<std::shared_ptr<IHTMLInlineNode>>& GetItems() const { return m_Items; }
    int GetAlignment() const { return m_Alignment; }

    void SetRect(const platform::graphics::Rect& rect) override;
    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    void Draw(Document* document) override;
    // The widest item with its space after it.
    int GetMinWidth(Document* document) override;
    // The whole run on one line: the items measured afresh, each with its space but the last.
    int GetMaxWidth(Document* document, int pageHeight) override;
    // Takes an inherited code while the run has none of its own.
    void SetAlignment(int* alignment) override;

private:
    std::vector<std::shared_ptr<IHTMLInlineNode>> m_Items;
    int m_Alignment;
    LineLayout m_Lines;
};
