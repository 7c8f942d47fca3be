#pragma once
#include "service/html/TableColumn.h"

#include <cstdint>
#include <vector>

// Fitting a table's columns to a width. Lengths are summed in 64 bits; what goes back into a
// column or a rectangle is held within +-2^30 units, so no attribute can overflow the layout.

int ClampUnits(std::int64_t units);
std::int64_t SumOfWidths(const std::vector<TableColumn>& columns);

// Spreads target - sum over the columns that are not fixed, one unit at a time in column order (so
// the earlier columns take the odd units), computed in one step. With no free column, or no room
// to add, nothing changes. Returns the new sum.
std::int64_t WidenColumns(std::vector<TableColumn>& columns, std::int64_t target);

// Takes sum - target away one unit at a time, in passes over the columns in order: each free column
// above its minimum gives one unit a pass, until the excess is gone or no column can give more.
// Computed in closed form. Fixed columns never change; no column goes below its minimum. Returns
// the new sum.
std::int64_t ShrinkColumns(std::vector<TableColumn>& columns, std::int64_t target);

// Narrows columns that want more than target (the room less the lines) to it, fixed ones too: each
// gives of what it has above its minimum (or above its width, when that is smaller) in proportion
// to that, so none goes below it. When the minimums alone pass the target, the widest of them are
// first cut to the one width that lets them fit, so narrow columns keep their words whole and only
// the widest content breaks. Returns the new sum: the target, unless the columns want less.
std::int64_t ShrinkColumnsToRoom(std::vector<TableColumn>& columns, std::int64_t target);
