/*
 * A row's part of table layout. Layout only records the area; the table calls LayoutCells for each
 * row in turn, with the column widths it fixed and a spans vector that carries cells with rowspan
 * from row to row. LayoutCells puts each cell into the next columns that are free, lays every cell
 * out from the same y on the row's start page, and gives each cell ending in this row the lowest
 * bottom reached. DrawCells then draws each cell from the same page and leaves the current page at
 * the last page any cell reached.
 */
#include "service/html/HTMLTableRow.h"

#include "base/CheckedCast.h"
#include "service/print/Document.h"
#include "service/html/HTMLTable.h"
#include "service/html/HTMLTableCell.h"
#include "service/html/HtmlPixelsToUnits.h"
#include "service/html/ParseAlignment.h"
#include "service/html/ColumnWidths.h"
#include "service/html/MoveNodes.h"
#include "service/html/SpannedColumns.h"

#include <algorithm>

using platform::graphics::Rect;

HTMLTableRow::HTMLTableRow(const HTMLAttributes& attributes, bool /*closing*/)
    : m_Alignment(ParseAlignment(attributes)) {
    // Kept as written; reading it as a colour is left to the cells' InheritBackground.
    if (const auto found = attributes.find(L"bgcolor"); found != attributes.end()) m_BackgroundText = found->second;
}

void HTMLTableRow::SetRect(const Rect& rect) {
    // MoveNodes gets the old rectangle, so m_Rect is replaced only afterwards.
    MoveNodes(m_Children, m_Rect, rect);
    m_Rect = rect;
}

Rect HTMLTableRow::Layout(Document*, const Rect* area, int, int) {
    m_Rect = *area;
    return m_Rect;
}

int HTMLTableRow::GetMaxWidth(Document* document, int pageHeight) {
    // Summed in 64 bits so that several very wide cells saturate instead of overflowing.
    std::int64_t width = 0;
    for (const auto& child : m_Children) {
        if (auto* cell = CheckedCastOrNull<HTMLTableCell>(child.get(), __LINE__, L"HTMLTableRow")) {
            width += cell->GetMaxWidth(document, pageHeight);
        }
    }
    return ClampUnits(width);
}

void HTMLTableRow::SetAlignment(int* /*alignment*/) {
    for (const auto& child : m_Children) {
        if (auto* cell = CheckedCastOrNull<HTMLTableCell>(child.get(), __LINE__, L"HTMLTableRow")) {
            cell->SetAlignment(&m_Alignment);
        }
    }
}

int HTMLTableRow::LayoutCells(Document* document, std::vector<TableRowSpan>& spans, int y, int pageHeight,
                              int pageWidth, const std::vector<TableColumn>& columns, const Rect& table, int border,
                              int spacing) {
    // Cells get the row's code before they are laid out.
    SetAlignment(&m_Alignment);
    const std::int64_t line = HtmlPixelsToUnits(border);
    const std::int64_t gap = line + spacing;
    const auto count = static_cast<int>(columns.size());
    // Left edge of each column; the last entry is one line and spacing past the right edge of the last.
    std::vector<std::int64_t> edges(columns.size() + 1);
    edges[0] = std::int64_t{table.left} + gap;
    for (std::size_t c = 0; c < columns.size(); ++c) edges[c + 1] = edges[c] + columns[c].m_MaxWidth + gap;

    m_StartPage = m_EndPage = document->GetCurrentPage();
    std::uint32_t endPage = m_StartPage;
    int endY = y;
    // Cells reaching down from the rows above end with this row as far as it goes.
    std::vector<HTMLTableCell*> ending;
    // Cells coming down from rows above end in this row, so they take its bottom too.
    for (const TableRowSpan& span : spans) ending.push_back(span.m_Cell);
    const SpannedColumns held(spans);
    std::vector<TableRowSpan> started;
    int column = 0;
    for (std::size_t i = 0; i < m_Children.size(); ++i) {
        auto* cell = CheckedCastOrNull<HTMLTableCell>(m_Children[i].get(), 1747, L"htmltags");
        if (!cell || count == 0) continue;
        // NextFree skips the columns held by spans; the column count is capped at kMaxColumns.
        const CellColumns place = PlaceCell(held.NextFree(column), cell->GetColSpan(), std::min(count, HTMLTable::kMaxColumns));
        // From the first column's left edge to its last column's right edge; the height is zero
        // and the cell's layout grows it.
        const Rect area{ClampUnits(edges[place.first]), y, ClampUnits(edges[place.first + place.count] - gap), y};
        // Every cell starts on the row's page, as it is drawn there.
        document->SetCurrentPage(m_StartPage);
        const Rect taken = cell->Layout(document, &area, pageHeight, pageWidth);
        const std::uint32_t page = document->GetCurrentPage();
        // A later page beats any y on an earlier one; on the same page the lower bottom wins.
        if (page > endPage || (page == endPage && taken.bottom > endY)) {
            endPage = page;
            endY = taken.bottom;
        }
        ending.push_back(cell);
        // A cell that spans rows is carried on with one row fewer still to go.
        if (cell->GetRowSpan() > 1) started.push_back(TableRowSpan{cell->GetRowSpan() - 1, place.first, place.count, cell});
        column = place.first + place.count;
    }
    EndRow(spans, started);
    for (HTMLTableCell* cell : ending) {
        if (cell) cell->SetRowHeight(endPage, endY);
    }
    // The next row goes on from the bottom of this one, on the page where it ends.
    m_EndPage = endPage;
    document->SetCurrentPage(endPage);
    // The bottom line below the row is counted only when there is a border.
    return border > 0 ? ClampUnits(endY + line) : endY;
}

void HTMLTableRow::DrawCells(Document* document, int border, int spacing) {
    // Starts at the later of the current page and the row's end page.
    std::uint32_t last = std::max(document->GetCurrentPage(), m_EndPage);
    for (const auto& child : m_Children) {
        auto* cell = CheckedCastOrNull<HTMLTableCell>(child.get(), 1854, L"htmltags");
        if (!cell) continue;
        const std::uint32_t page = document->GetCurrentPage();
        cell->DrawCell(document, border, spacing);
        last = std::max(last, document->GetCurrentPage());
        // Each cell is drawn starting from the same page.
        document->SetCurrentPage(page);
    }
    document->SetCurrentPage(last);
}
