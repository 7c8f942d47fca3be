/*
 * Lays out, measures and draws an HTML table from its border, cellpadding, cellspacing, width and
 * bgcolor attributes. Every layout pass first pads the cells and rebuilds the column list from
 * scratch. ForEachCell places each cell in its columns, taking colspan and rowspans from earlier
 * rows into account. The columns' widths are then fitted to the room or to the table width, and
 * the rows are laid out one below the other, possibly across pages. Measuring restores the
 * document's font state afterwards, so the style switches inside cells do not leak into the layout
 * or drawing that follows.
 */
#include "service/html/HTMLTable.h"

#include "common/Brush.h"
#include "base/CheckedCast.h"
#include "service/print/Document.h"
#include "service/html/HTMLTableCell.h"
#include "service/html/HTMLTableRow.h"
#include "service/html/HtmlPixelsToUnits.h"
#include "service/html/ColumnWidths.h"
#include "service/html/MoveNodes.h"
#include "service/html/SpannedColumns.h"
#include "service/html/WidthAttribute.h"

#include <algorithm>
#include <cstdlib>
#include <span>

using platform::graphics::Rect;

namespace {

// Upper bound, in pixels, for border, cellpadding and cellspacing.
constexpr int kMostBorder = 1000;
// HTML's cell padding and cell spacing where a table gives none.
constexpr int kDefaultPadding = 1;
constexpr int kDefaultSpacing = 2;

// With no border attribute the table has no border; a value ReadWholeNumber does not accept counts
// as 1; anything else is clamped to 0..1000, so border="5" gives 5.
int Border(const HTMLAttributes& attributes) {
    const auto found = attributes.find(L"border");
    if (found == attributes.end()) return 0;
    return std::clamp(ReadWholeNumber(found->second).value_or(1), 0, kMostBorder);
}

// cellpadding or cellspacing in pixels, read as browsers read them: its leading digits ("8px" is 8).
int CellSpace(const HTMLAttributes& attributes, const wchar_t* name, int absent) {
    const auto found = attributes.find(name);
    if (found == attributes.end()) return absent;
    const std::wstring_view text = found->second;
    // Leading white space is skipped. When nothing follows it or it is not a digit ("auto", "-3"),
    // the default is used, so a sign never reaches the clamp.
    const auto first = text.find_first_not_of(L" \t\r\n\f");
    if (first == std::wstring_view::npos || text[first] < L'0' || text[first] > L'9') return absent;
    return std::clamp(ReadLeadingNumber(text), 0, kMostBorder);
}

// Compares only the stack's size and top plus the three switches. It lets PutBack skip
// SetFontState when nothing visible changed.
bool SameFontState(const Document::FontState& a, const Document::FontState& b) {
    return a.stack.Size() == b.stack.Size() && a.stack.Top() == b.stack.Top() &&
           a.switches.bold == b.switches.bold && a.switches.italic == b.switches.italic &&
           a.switches.underline == b.switches.underline;
}

// Puts a font state back when something changed it.
void PutBack(Document* document, const Document::FontState& state) {
    if (!SameFontState(document->GetFontState(), state)) document->SetFontState(state);
}

}  // namespace

// The width is kept as text because it may be a percentage, which is resolved against the room of
// each layout.
HTMLTable::HTMLTable(const HTMLAttributes& attributes, bool /*closing*/)
    : m_HasWidth(attributes.contains(L"width")),
      m_Border(Border(attributes)),
      m_Padding(CellSpace(attributes, L"cellpadding", kDefaultPadding)),
      m_Spacing(CellSpace(attributes, L"cellspacing", kDefaultSpacing)) {
    if (m_HasWidth) m_WidthText = attributes.at(L"width");
    if (const auto found = attributes.find(L"bgcolor"); found != attributes.end()) m_BackgroundText = found->second;
}

// MoveNodes needs the old rectangle to shift the children by the offset, so m_Rect is replaced
// only afterwards.
void HTMLTable::SetRect(const Rect& rect) {
    MoveNodes(m_Children, m_Rect, rect);
    m_Rect = rect;
}

// Grows the column list so that the index is valid; the added columns are default-constructed. The
// index must not be negative.
TableColumn& HTMLTable::GetColumn(int index) {
    if (m_Columns.size() <= static_cast<std::size_t>(index)) m_Columns.resize(static_cast<std::size_t>(index) + 1);
    return m_Columns[index];
}

// Room taken by the vertical rules and gaps: count + 1 borders and count spacings. With a 1-pixel
// border, spacing 2 and 3 columns, that is 4 × units(1) + 3 × units(2). It is kept in 64 bits
// against overflow.
std::int64_t HTMLTable::GetLines(std::size_t columns) const {
    const auto count = static_cast<std::int64_t>(columns);
    return std::int64_t{HtmlPixelsToUnits(m_Border)} * (count + 1) + std::int64_t{HtmlPixelsToUnits(m_Spacing)} * count;
}

// Visits every cell of every row together with its column placement. Children that are not rows,
// and row children that are not cells, are skipped. Cells with rowspan above 1 are recorded in
// started with their remaining row count, and EndRow carries them into the spans for the rows
// below.
template <class Visit>
void HTMLTable::ForEachCell(Visit visit) {
    std::vector<TableRowSpan> spans;
    for (const auto& child : m_Children) {
        auto* row = CheckedCastOrNull<HTMLTableRow>(child.get(), 2086, L"htmltags");
        if (!row) continue;
        const SpannedColumns held(spans);
        std::vector<TableRowSpan> started;
        int column = 0;
        for (std::size_t i = 0; i < row->GetChildCount(); ++i) {
            auto* cell = CheckedCastOrNull<HTMLTableCell>(row->GetChild(static_cast<unsigned>(i)).get(), 2106,
                                                          L"htmltags");
            if (!cell) continue;
            // The start column comes from NextFree given the spans held by earlier rows. PlaceCell
            // then fits the colspan within kMaxColumns.
            const CellColumns place = PlaceCell(held.NextFree(column), cell->GetColSpan(), kMaxColumns);
            visit(*cell, place);
            if (cell->GetRowSpan() > 1) {
                started.push_back(TableRowSpan{cell->GetRowSpan() - 1, place.first, place.count, cell});
            }
            // The next cell of the row starts right after the columns this one took.
            column = place.first + place.count;
        }
        EndRow(spans, started);
    }
}

// Runs before each measuring pass (layout, min width and max width), since what the cells measure
// depends on their padding.
void HTMLTable::PadCells() {
    const int padding = HtmlPixelsToUnits(m_Padding);
    ForEachCell([padding](HTMLTableCell& cell, const CellColumns&) { cell.SetPadding(padding); });
}

Rect HTMLTable::Layout(Document* document, const Rect* area, int pageHeight, int pageWidth) {
    // What a layout finds lasts for that layout: the next copy measures afresh.
    m_Columns.clear();
    PadCells();
    MeasureColumns(document, *area, pageHeight);
    // No column is narrower than its widest word, picture or nested table, a width attribute's
    // included, unless the room below makes it so.
    for (TableColumn& column : m_Columns) column.m_MaxWidth = std::max(column.m_MaxWidth, column.m_MinWidth);
    // Computed in 64 bits, so a huge area cannot overflow before clamping.
    const int available = ClampUnits(std::int64_t{area->right} - area->left);
    // If the columns at their widest do not fit, they are shrunk to the room. Otherwise the table
    // takes its attribute width or its natural width, no wider than the room, and the columns are
    // widened or shrunk to fill it.
    if (SumOfWidths(m_Columns) + GetLines(m_Columns.size()) > available) {
        FitToRoom(available);
    } else {
        m_TableWidth = std::min(GetTableWidth(available), available);
        FitColumns(m_TableWidth);
    }
    m_Rect = *area;
    // Rows may move on to later pages; m_EndPage follows the latest page any of them ends on.
    m_StartPage = m_EndPage = document->GetCurrentPage();
    const int spacing = HtmlPixelsToUnits(m_Spacing);
    // The first row starts below the top border, and each row adds the spacing above itself.
    int y = ClampUnits(std::int64_t{HtmlPixelsToUnits(m_Border)} + m_Rect.top);
    std::vector<TableRowSpan> spans;
    for (const auto& child : m_Children) {
        if (auto* row = CheckedCastOrNull<HTMLTableRow>(child.get(), 2020, L"htmltags")) {
            y = row->LayoutCells(document, spans, ClampUnits(std::int64_t{y} + spacing), pageHeight, pageWidth,
                                 m_Columns, m_Rect, m_Border, spacing);
            m_EndPage = std::max(m_EndPage, row->GetEndPage());
        }
    }
    // Leaves the document on the table's last page, so what follows comes after the table.
    document->SetCurrentPage(m_EndPage);
    // The bottom is where the last row ended, which may be on a later page than the top.
    m_Rect.bottom = y;
    return m_Rect;
}

// For each cell: wanted is the larger of its content width and its width attribute, and least is
// its minimum width shared evenly among its columns. FixColumns then settles attribute widths.
// Whatever part of wanted the fixed columns do not cover is split equally over the free ones. For
// example, wanted 300 over two columns, one fixed at 100, gives the free column at least 200.
void HTMLTable::MeasureColumns(Document* document, const Rect& area, int pageHeight) {
    // With a table width, the cells' widths are prepared first, so their percentages resolve
    // against the table.
    if (m_HasWidth) PrepareCellWidths(area);
    // Measuring applies the cells' style switches; the layout that follows starts from the font
    // state the table found, as drawing will.
    const Document::FontState found = document->GetFontState();
    ForEachCell([&](HTMLTableCell& cell, const CellColumns& place) {
        // Makes sure every column the cell spans exists before the subspans below are taken.
        GetColumn(place.first + place.count - 1);
        const std::int64_t wanted = std::max(cell.GetMaxWidth(document, pageHeight), cell.GetAttributeWidth());
        const Document::FontState before = document->GetFontState();
        // Integer division: a minimum width of 101 over 2 columns gives each column 50.
        const int least = cell.GetMinWidth(document) / place.count;
        PutBack(document, before);
        FixColumns(cell, place.count, place.first);

        const auto spanned = std::span(m_Columns).subspan(place.first, place.count);
        std::int64_t remaining = wanted;
        int free = 0;
        for (const TableColumn& each : spanned) {
            if (each.m_Fixed) {
                remaining -= each.m_MaxWidth;
            } else {
                ++free;
            }
        }
        for (TableColumn& each : spanned) {
            if (free >= 1 && !each.m_Fixed) {
                each.m_MaxWidth = std::max(each.m_MaxWidth, ClampUnits(remaining / free));
            } else if (free < 1) {
                each.m_MaxWidth = std::max(each.m_MaxWidth, ClampUnits(wanted / place.count));
            }
            each.m_MinWidth = std::max(each.m_MinWidth, least);
        }
    });
    PutBack(document, found);
}

// Each column's minimum is the largest share any cell puts on it. A cell with minimum 90 spanning
// 3 columns puts 30 on each. The total is those minimums plus the rules and gaps.
int HTMLTable::GetMinWidth(Document* document) {
    PadCells();
    const Document::FontState found = document->GetFontState();
    std::vector<int> least;
    ForEachCell([&](HTMLTableCell& cell, const CellColumns& place) {
        const auto end = static_cast<std::size_t>(place.first + place.count);
        if (least.size() < end) least.resize(end);
        const Document::FontState before = document->GetFontState();
        const int each = cell.GetMinWidth(document) / place.count;
        PutBack(document, before);
        for (std::size_t c = static_cast<std::size_t>(place.first); c < end; ++c) least[c] = std::max(least[c], each);
    });
    PutBack(document, found);
    std::int64_t width = GetLines(least.size());
    for (const int each : least) width += each;
    return ClampUnits(width);
}

// The table width is a percentage of the area (50% of 1000 gives 500) or its leading pixels
// converted to units, capped to 32 bits. Every cell has its width reset and is given that width
// less the rules and gaps as its reference. rowSum starts at 0 for each row and is handed to each
// cell's CapPercentWidth in turn.
void HTMLTable::PrepareCellWidths(const Rect& area) {
    std::int64_t tableWidth = 0;
    if (const auto percent = ReadPercentage(m_WidthText)) {
        tableWidth = (std::int64_t{area.right} - area.left) * std::abs(std::int64_t{*percent}) / 100;
    } else {
        const std::int64_t pixels = std::abs(std::int64_t{ReadLeadingNumber(m_WidthText)});
        tableWidth = HtmlPixelsToUnits(static_cast<std::int32_t>(std::min<std::int64_t>(pixels, INT32_MAX)));
    }
    const int reference = ClampUnits(tableWidth - GetLines(m_Columns.size()));
    for (const auto& child : m_Children) {
        auto* row = CheckedCastOrNull<HTMLTableRow>(child.get(), 2062, L"htmltags");
        if (!row) continue;
        int rowSum = 0;
        for (std::size_t i = 0; i < row->GetChildCount(); ++i) {
            auto* cell = CheckedCastOrNull<HTMLTableCell>(row->GetChild(static_cast<unsigned>(i)).get(), 2067,
                                                          L"htmltags");
            if (!cell) continue;
            cell->ResetWidth();
            cell->SetReferenceWidth(reference);
            cell->CapPercentWidth(rowSum);
        }
    }
}

// Cells without a positive width attribute change nothing. A width of 300 over three columns, one
// already fixed at 60, leaves 240 for the two free ones, 120 each; all three end up fixed. If none
// is free, each grows to at least width / span.
void HTMLTable::FixColumns(const HTMLTableCell& cell, int span, int column) {
    const int width = cell.GetAttributeWidth();
    if (width <= 0) return;
    GetColumn(column + span - 1);
    const auto spanned = std::span(m_Columns).subspan(column, span);
    std::int64_t left = width;
    int free = 0;
    for (const TableColumn& each : spanned) {
        if (each.m_Fixed) {
            left -= each.m_MaxWidth;
        } else {
            ++free;
        }
    }
    // The first cell whose width reaches a free column decides it; a fixed column stays fixed.
    for (TableColumn& each : spanned) {
        if (free < 1) {
            each.m_MaxWidth = std::max(each.m_MaxWidth, width / span);
        } else if (!each.m_Fixed) {
            // This may set a free column below its minimum width; Layout raises each maximum back
            // to the minimum afterwards.
            each.m_MaxWidth = ClampUnits(left / free);
        }
        each.m_Fixed = true;
    }
}

int HTMLTable::GetAttributeWidth(int available) const {
    // A percentage is taken of the given room; any other value is read as pixels.
    if (const auto percent = ReadPercentage(m_WidthText)) return ClampUnits(std::int64_t{*percent} * available / 100);
    return ReadPixelWidth(m_WidthText);
}

int HTMLTable::GetTableWidth(int available) {
    if (m_HasWidth) return GetAttributeWidth(available);
    // Without a width attribute the table is as wide as its columns plus rules, but no wider than
    // the room.
    return ClampUnits(std::min<std::int64_t>(available, SumOfWidths(m_Columns) + GetLines(m_Columns.size())));
}

// The columns are widened or shrunk to the table width less the rules, and the table width becomes
// what they then add up to plus the rules. When they already match, the width set by Layout
// stands.
void HTMLTable::FitColumns(int tableWidth) {
    const std::int64_t lines = GetLines(m_Columns.size());
    const std::int64_t target = tableWidth - lines;
    const std::int64_t sum = SumOfWidths(m_Columns);
    if (sum < target) {
        m_TableWidth = ClampUnits(WidenColumns(m_Columns, target) + lines);
    } else if (sum > target) {
        m_TableWidth = ClampUnits(ShrinkColumns(m_Columns, target) + lines);
    }
}

void HTMLTable::FitToRoom(int available) {
    const std::int64_t lines = GetLines(m_Columns.size());
    // The target never goes below zero, even when the rules alone exceed the room.
    const std::int64_t target = std::max<std::int64_t>(0, std::int64_t{available} - lines);
    m_TableWidth = ClampUnits(ShrinkColumnsToRoom(m_Columns, target) + lines);
}

// The widest row decides: each row's maximum width plus the rules for its column count, the sum of
// its colspans capped at kMaxColumns. A row without cells adds no rules.
int HTMLTable::GetMaxWidth(Document* document, int pageHeight) {
    PadCells();
    std::int64_t width = 0;
    for (const auto& child : m_Children) {
        if (auto* row = CheckedCastOrNull<HTMLTableRow>(child.get(), __LINE__, L"HTMLTable")) {
            std::size_t columns = 0;
            for (std::size_t i = 0; i < row->GetChildCount(); ++i) {
                const auto* cell = CheckedCastOrNull<HTMLTableCell>(row->GetChild(static_cast<unsigned>(i)).get(),
                                                                    __LINE__, L"HTMLTable");
                if (cell) columns += static_cast<std::size_t>(cell->GetColSpan());
            }
            const std::int64_t cells = row->GetMaxWidth(document, pageHeight);
            width = std::max(width, columns > 0 ? cells + GetLines(std::min<std::size_t>(columns, kMaxColumns)) : cells);
        }
    }
    return ClampUnits(width);
}

void HTMLTable::Draw(Document* document) {
    // The background and border go first, so the cells are drawn over them.
    DrawBorder(document);
    for (const auto& child : m_Children) {
        if (auto* row = CheckedCastOrNull<HTMLTableRow>(child.get(), 2260, L"htmltags")) {
            row->DrawCells(document, m_Border, HtmlPixelsToUnits(m_Spacing));
        }
    }
    // What follows the table goes on where its layout left it.
    document->SetCurrentPage(m_EndPage);
}

// Both loops run from the start page through the end page at least once. The first page is covered
// from the table's top, the last page down to its bottom, and every page in between to the page
// bottom. Only the top edge and the left edge are drawn here.
void HTMLTable::DrawBorder(Document* document) {
    // The table's own colour shows in the spacing between its cells.
    if (const auto colour = m_BackgroundText ? ReadColourValue(*m_BackgroundText) : std::nullopt) {
        const int pageBottom = document->GetPageRect().bottom;
        const Brush brush(*colour);
        const int right = ClampUnits(std::int64_t{m_Rect.left} + m_TableWidth);
        for (std::uint32_t page = m_StartPage;; ++page) {
            document->SetCurrentPage(page);
            const int from = page == m_StartPage ? m_Rect.top : 0;
            const int to = page == m_EndPage ? m_Rect.bottom : pageBottom;
            document->FillRect(Rect{m_Rect.left, from, right, to}, brush);
            if (page >= m_EndPage) break;
        }
    }
    // A table without a border draws no lines.
    if (m_Border <= 0) return;
    document->SetLineWidth(HtmlPixelsToUnits(m_Border));
    document->SetLineBrush(Brush::Black());
    const int left = m_Rect.left;
    const int top = m_Rect.top;
    const int pageBottom = document->GetPageRect().bottom;
    for (std::uint32_t page = m_StartPage;; ++page) {
        document->SetCurrentPage(page);
        if (page == m_StartPage) {
            document->DrawHLine(left, top, m_TableWidth);
            document->DrawVLine(left, top, (page == m_EndPage ? m_Rect.bottom : pageBottom) - top);
        } else {
            // On the pages after the first, the left line starts at the top of the page.
            document->DrawVLine(left, 0, page == m_EndPage ? m_Rect.bottom : pageBottom);
        }
        if (page >= m_EndPage) break;
    }
}
