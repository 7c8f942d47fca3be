#pragma once
#include "service/html/TableRowSpan.h"

#include <vector>

// The columns of a row that cells of the rows above still hold (rowspan), by column.
class SpannedColumns {
public:
    explicit SpannedColumns(const std::vector<TableRowSpan>& spans);
    // The first column from `column` on that no span holds.
    int NextFree(int column) const;

private:
    std::vector<bool> m_Held;
};

// After a row: each span holds one row less and goes when it holds none; then the spans that the
// row's own cells start join.
void EndRow(std::vector<TableRowSpan>& spans, const std::vector<TableRowSpan>& started);

// The columns of a cell that starts at `column` and spans colSpan columns, within the table's
// maxColumns: a cell past the last column goes into it, and a span is cut at the last column.
struct CellColumns {
    int first = 0;
    int count = 1;
};
CellColumns PlaceCell(int column, int colSpan, int maxColumns);
