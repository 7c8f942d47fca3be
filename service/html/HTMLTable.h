#pragma once
#include "service/html/parser/HTMLAttributes.h"
#include "service/html/IHTMLContainer.h"
#include "service/html/TableColumn.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HTMLTableCell;

// A table: rows of cells in columns. Each layout measures the cells into column records, chooses
// the table's width (its width attribute, else what the columns want, at most the area), fits the
// columns into it and lays the rows out one below the other, a row that runs past a page's bottom
// going on on the next page. Everything a layout finds lasts until the next one, so every printed
// copy is laid out alike. Border lines: the table draws its top and left lines, each cell its right
// and bottom ones, in gaps of the border's width between columns and rows.
class HTMLTable : public IHTMLContainer {
public:
    // The most columns a table has; cells past it go into the last column.
    static constexpr int kMaxColumns = 1000;

    // border: absent 0, present but not a whole number 1, held within 0 to 1000 pixels.
    HTMLTable(const HTMLAttributes& attributes, bool closing);

    // Moves the rows, and so the cells and their content, with the table.
    void SetRect(const platform::graphics::Rect& rect) override;
    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    // Border lines, then the rows' cells.
    void Draw(Document* document) override;
    int GetMinWidth(Document*) override { return 0; }
    // The widest row's.
    int GetMaxWidth(Document* document, int pageHeight) override;

    void AddChild(std::shared_ptr<HTMLNode> child) override { m_Children.push_back(std::move(child)); }
    std::shared_ptr<HTMLNode>& GetChild(unsigned index) override { return m_Children.at(index); }
    std::size_t GetChildCount() const override { return m_Children.size(); }

    // The steps of a layout, in their order.
    void MeasureColumns(Document* document, const platform::graphics::Rect& area, int pageHeight);
    void PrepareCellWidths(const platform::graphics::Rect& area);
    void FixColumns(const HTMLTableCell& cell, int span, int column);
    int GetTableWidth(int available);
    void FitColumns(int tableWidth);
    void DrawBorder(Document* document);

    // The width attribute in page units: pixels, or a percentage of `available`; 0 when unreadable.
    int GetAttributeWidth(int available) const;
    // The record of a column, made (empty) when the table has none that far yet.
    TableColumn& GetColumn(int index);
    const std::vector<TableColumn>& GetColumns() const { return m_Columns; }
    int GetBorder() const { return m_Border; }
    // The bgcolor attribute as written, for the cells that have none of their own.
    const std::optional<std::wstring>& GetBackgroundText() const { return m_BackgroundText; }
    int GetTableWidth() const { return m_TableWidth; }
    std::uint32_t GetStartPage() const { return m_StartPage; }
    std::uint32_t GetEndPage() const { return m_EndPage; }

private:
    std::vector<std::shared_ptr<HTMLNode>> m_Children;
    std::wstring m_WidthText;
    bool m_HasWidth;
    int m_Border;
    int m_TableWidth = 0;
    std::uint32_t m_StartPage = 0;
    std::uint32_t m_EndPage = 0;
    std::vector<TableColumn> m_Columns;
    std::optional<std::wstring> m_BackgroundText;
};
