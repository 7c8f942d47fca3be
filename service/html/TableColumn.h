#pragma once

// What a table's measuring found for one column: the width it wants (after fitting, the width it
// gets), the narrowest it can be, and whether a width attribute decided it.
struct TableColumn {
    int m_MaxWidth = 0;
    int m_MinWidth = 0;
    bool m_Fixed = false;
};
