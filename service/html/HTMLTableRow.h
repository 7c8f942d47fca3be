#pragma once
#include "service/html/parser/HTMLAttributes.h"
#include "service/html/IHTMLContainer.h"
#include "service/html/TableColumn.h"
#include "service/html/TableRowSpan.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HTMLTableCell;

// A tr: the cells of one row, placed side by side in the table's columns by LayoutCells and drawn
// by DrawCells. Its alignment goes to the cells that have none.
class HTMLTableRow : public IHTMLContainer {
public:
    HTMLTableRow(const HTMLAttributes& attributes, bool closing);

    // Moves the cells with the row.
    void SetRect(const platform::graphics::Rect& rect) override;
    // The area; the table lays the cells out with LayoutCells.
    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    void Draw(Document*) override {}
    int GetMinWidth(Document*) override { return 0; }
    // The sum of the cells'.
    int GetMaxWidth(Document* document, int pageHeight) override;
    // Gives each cell the row's own code.
    void SetAlignment(int* alignment) override;

    void AddChild(std::shared_ptr<HTMLNode> child) override { m_Children.push_back(std::move(child)); }
    std::shared_ptr<HTMLNode>& GetChild(unsigned index) override { return m_Children.at(index); }
    std::size_t GetChildCount() const override { return m_Children.size(); }
    int GetAlignment() const { return m_Alignment; }
    // The bgcolor attribute as written, for the cells that have none of their own.
    const std::optional<std::wstring>& GetBackgroundText() const { return m_BackgroundText; }

    // The cells of this row in the columns that the spans of the rows above leave free, each laid
    // out from y on the page that is current (the row's start page). `spans` carries the cells
    // that reach into the rows below from one row to the next. Left of each column stand a border
    // line and the spacing (in page units) after it. Returns the y below the row and its bottom
    // line, on the page where the row ends, which is then the current page.
    int LayoutCells(Document* document, std::vector<TableRowSpan>& spans, int y, int pageHeight, int pageWidth,
                    const std::vector<TableColumn>& columns, const platform::graphics::Rect& table, int border,
                    int spacing);
    // Draws the cells; the current page ends as the last page any of them reached.
    void DrawCells(Document* document, int border, int spacing);

    std::uint32_t GetStartPage() const { return m_StartPage; }
    std::uint32_t GetEndPage() const { return m_EndPage; }

private:
    std::uint32_t m_StartPage = 0;
    std::uint32_t m_EndPage = 0;
    std::vector<std::shared_ptr<HTMLNode>> m_Children;
    int m_Alignment;
    std::optional<std::wstring> m_BackgroundText;
};
