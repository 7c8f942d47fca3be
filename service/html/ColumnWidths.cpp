#include "service/html/ColumnWidths.h"

#include <algorithm>

namespace {

constexpr std::int64_t kUnitsLimit = std::int64_t{1} << 30;

}  // namespace

int ClampUnits(std::int64_t units) { return static_cast<int>(std::clamp(units, -kUnitsLimit, kUnitsLimit)); }

std::int64_t SumOfWidths(const std::vector<TableColumn>& columns) {
    std::int64_t sum = 0;
    for (const TableColumn& column : columns) sum += column.m_MaxWidth;
    return sum;
}

std::int64_t WidenColumns(std::vector<TableColumn>& columns, std::int64_t target) {
    const std::int64_t sum = SumOfWidths(columns);
    const auto free = std::count_if(columns.begin(), columns.end(), [](const TableColumn& c) { return !c.m_Fixed; });
    if (free == 0 || target <= sum) return sum;
    const std::int64_t each = (target - sum) / free;
    std::int64_t odd = (target - sum) % free;
    for (TableColumn& column : columns) {
        if (column.m_Fixed) continue;
        column.m_MaxWidth = ClampUnits(column.m_MaxWidth + each + (odd > 0 ? 1 : 0));
        if (odd > 0) --odd;
    }
    return SumOfWidths(columns);
}

std::int64_t ShrinkColumns(std::vector<TableColumn>& columns, std::int64_t target) {
    const std::int64_t sum = SumOfWidths(columns);
    if (std::all_of(columns.begin(), columns.end(), [](const TableColumn& c) { return c.m_Fixed; })) return sum;
    const std::int64_t excess = sum - target;
    if (excess <= 0) return sum;
    // What each column can give; after t full passes it has given min(room, t).
    std::vector<std::int64_t> room(columns.size(), 0);
    std::int64_t most = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].m_Fixed) room[i] = std::max<std::int64_t>(0, std::int64_t{columns[i].m_MaxWidth} - columns[i].m_MinWidth);
        most = std::max(most, room[i]);
    }
    const auto givenAfter = [&](std::int64_t passes) {
        std::int64_t given = 0;
        for (const std::int64_t r : room) given += std::min(r, passes);
        return given;
    };
    // The most full passes that do not take more than the excess.
    std::int64_t low = 0;
    std::int64_t high = most;
    while (low < high) {
        const std::int64_t mid = low + (high - low + 1) / 2;
        if (givenAfter(mid) <= excess) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    // The last, partial pass: the first columns that still have room give one unit each.
    std::int64_t left = excess - givenAfter(low);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::int64_t give = std::min(room[i], low);
        if (left > 0 && room[i] > low) {
            ++give;
            --left;
        }
        columns[i].m_MaxWidth = ClampUnits(columns[i].m_MaxWidth - give);
    }
    return SumOfWidths(columns);
}
