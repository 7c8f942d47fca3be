#pragma once

class HTMLTableCell;

// A cell that reaches into the rows below its own: it holds its columns (from m_Column, m_Columns of
// them) for m_Rows more rows. The list of these lives for one measuring or one layout.
struct TableRowSpan {
    int m_Rows = 0;
    int m_Column = 0;
    int m_Columns = 1;
    HTMLTableCell* m_Cell = nullptr;  // owned by its row
};
