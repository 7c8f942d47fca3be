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
// going on on the next page. A table whose columns want more than the area is laid out in the area
// (see FitToRoom). Everything a layout finds lasts until the next one, so every printed copy is laid
// out alike. Border lines: the table draws its top and left lines, each cell its right and bottom
// ones; each line is followed by the cell spacing, and each cell keeps the cell padding inside it.
class HTMLTable : public IHTMLContainer {
public:
    // The most columns a table has; cells past it go into the last column.
    static constexpr int kMaxColumns = 1000;

    // border: absent 0, present but not a whole number 1, held within 0 to 1000 pixels.
    // cellpadding and cellspacing: their leading digits, held within 0 to 1000 pixels; absent, or
    // with no digit to read, HTML's 1 and 2.
    HTMLTable(const HTMLAttributes& attributes, bool closing);

    // Moves the rows, and so the cells and their content, with the table.
    void SetRect(const platform::graphics::Rect& rect) override;
    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    // Its colour (bgcolor) under the whole table, border lines, then the rows' cells.
    void Draw(Document* document) override;
    // The columns' minimums (each the widest of its cells') with the lines and spacing between them.
    int GetMinWidth(Document* document) override;
    // The widest row's, with its lines and spacing.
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
    // For columns that want more than `available` with their lines: the table is laid out at that
    // width. Each column gives of what it has above its minimum in proportion to that, fixed ones
    // too, so none goes below its minimum; when the minimums themselves pass the room, the widest
    // of them are cut to one width so that they fit, and their content breaks.
    void FitToRoom(int available);
    void DrawBorder(Document* document);

    // The width attribute in page units: pixels, or a percentage of `available`; 0 when unreadable.
    int GetAttributeWidth(int available) const;
    // The record of a column, made (empty) when the table has none that far yet.
    TableColumn& GetColumn(int index);
    const std::vector<TableColumn>& GetColumns() const { return m_Columns; }
    int GetBorder() const { return m_Border; }
    int GetPadding() const { return m_Padding; }
    int GetSpacing() const { return m_Spacing; }
    // The width of the border lines and the spacing of `columns` columns: a line and the spacing
    // after it left of each column, and the right line.
    std::int64_t GetLines(std::size_t columns) const;
    // The bgcolor attribute as written, for the cells that have none of their own.
    const std::optional<std::wstring>& GetBackgroundText() const { return m_BackgroundText; }
    int GetTableWidth() const { return m_TableWidth; }
    std::uint32_t GetStartPage() const { return m_StartPage; }
    std::uint32_t GetEndPage() const { return m_EndPage; }

private:
    // Hands the cell padding to the cells, before they are measured or laid out.
    void PadCells();
    // Each cell of each row with the columns it takes, the spans of the rows above counted.
    template <class Visit>
    void ForEachCell(Visit visit);

    std::vector<std::shared_ptr<HTMLNode>> m_Children;
    std::wstring m_WidthText;
    bool m_HasWidth;
    int m_Border;
    int m_Padding;
    int m_Spacing;
    int m_TableWidth = 0;
    std::uint32_t m_StartPage = 0;
    std::uint32_t m_EndPage = 0;
    std::vector<TableColumn> m_Columns;
    std::optional<std::wstring> m_BackgroundText;
};
