/*
 * Finds which columns the rowspan cells of earlier rows still hold as a table's rows are placed.
 * SpannedColumns is built from the current span list, NextFree skips the held columns, and EndRow
 * then ages the list and adds the row's new spans.
 */
#include "service/html/SpannedColumns.h"

#include <algorithm>

SpannedColumns::SpannedColumns(const std::vector<TableRowSpan>& spans) {
    for (const TableRowSpan& span : spans) {
        if (span.m_Rows < 1) continue;
        const auto end = static_cast<std::size_t>(span.m_Column) + static_cast<std::size_t>(span.m_Columns);
        if (m_Held.size() < end) m_Held.resize(end, false);
        std::fill(m_Held.begin() + span.m_Column, m_Held.begin() + static_cast<std::ptrdiff_t>(end), true);
    }
}

int SpannedColumns::NextFree(int column) const {
    while (column >= 0 && static_cast<std::size_t>(column) < m_Held.size() && m_Held[column]) ++column;
    return column;
}

void EndRow(std::vector<TableRowSpan>& spans, const std::vector<TableRowSpan>& started) {
    for (TableRowSpan& span : spans) --span.m_Rows;
    std::erase_if(spans, [](const TableRowSpan& span) { return span.m_Rows < 1; });
    spans.insert(spans.end(), started.begin(), started.end());
}

CellColumns PlaceCell(int column, int colSpan, int maxColumns) {
    // Column 7, colSpan 3 and maxColumns 5 give first 4 and count 1.
    const int first = std::clamp(column, 0, maxColumns - 1);
    return CellColumns{first, std::clamp(colSpan, 1, maxColumns - first)};
}
