#include "service/html/ColumnWidths.h"

#include <algorithm>

namespace {

constexpr std::int64_t kUnitsLimit = std::int64_t{1} << 30;

// Sum of min(value, level) over the values: what they give when each is cut to (or gives up to) level.
std::int64_t SumUpTo(const std::vector<std::int64_t>& values, std::int64_t level) {
    std::int64_t sum = 0;
    for (const std::int64_t value : values) sum += std::min(value, level);
    return sum;
}

// The highest level in [0, the largest value] whose SumUpTo stays within limit (limit >= 0),
// found by halving: the sum grows with the level.
std::int64_t HighestLevelWithin(const std::vector<std::int64_t>& values, std::int64_t limit) {
    std::int64_t low = 0;
    std::int64_t high = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    while (low < high) {
        const std::int64_t mid = low + (high - low + 1) / 2;
        if (SumUpTo(values, mid) <= limit) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return low;
}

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
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].m_Fixed) room[i] = std::max<std::int64_t>(0, std::int64_t{columns[i].m_MaxWidth} - columns[i].m_MinWidth);
    }
    // The most full passes that do not take more than the excess.
    const std::int64_t low = HighestLevelWithin(room, excess);
    // The last, partial pass: the first columns that still have room give one unit each.
    std::int64_t left = excess - SumUpTo(room, low);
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

std::int64_t ShrinkColumnsToRoom(std::vector<TableColumn>& columns, std::int64_t target) {
    const std::int64_t sum = SumOfWidths(columns);
    if (sum <= target || columns.empty()) return sum;
    target = std::max<std::int64_t>(0, target);
    std::vector<std::int64_t> wanted(columns.size());
    std::vector<std::int64_t> least(columns.size());
    std::int64_t wantedSum = 0;
    std::int64_t leastSum = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        wanted[i] = std::max(0, columns[i].m_MaxWidth);
        least[i] = std::min<std::int64_t>(std::max(0, columns[i].m_MinWidth), wanted[i]);
        wantedSum += wanted[i];
        leastSum += least[i];
    }
    if (leastSum > target) {
        // The largest cut that lets the minimums fit.
        const std::int64_t cut = HighestLevelWithin(least, target);
        leastSum = SumUpTo(least, cut);
        for (std::int64_t& each : least) each = std::min(each, cut);
    }
    // Each gives in proportion to what it has above its least; the units that the rounding leaves
    // come from the first columns that still have some.
    const std::int64_t excess = std::max<std::int64_t>(0, wantedSum - target);
    const std::int64_t room = wantedSum - leastSum;
    std::int64_t given = 0;
    for (std::size_t i = 0; i < columns.size() && room > 0; ++i) {
        const std::int64_t above = wanted[i] - least[i];
        const auto share = static_cast<std::int64_t>(static_cast<double>(excess) * static_cast<double>(above) /
                                                     static_cast<double>(room));
        const std::int64_t give = std::clamp<std::int64_t>(share, 0, above);
        wanted[i] -= give;
        given += give;
    }
    for (bool changed = true; changed && given != excess;) {
        changed = false;
        for (std::size_t i = 0; i < columns.size() && given != excess; ++i) {
            if (given < excess && wanted[i] > least[i]) {
                --wanted[i];
                ++given;
                changed = true;
            } else if (given > excess && wanted[i] < std::max(0, columns[i].m_MaxWidth)) {
                ++wanted[i];
                --given;
                changed = true;
            }
        }
    }
    for (std::size_t i = 0; i < columns.size(); ++i) columns[i].m_MaxWidth = ClampUnits(wanted[i]);
    return SumOfWidths(columns);
}
