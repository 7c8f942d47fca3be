/*
 * Parses a signed decimal text into a 32-bit integer by accumulating digits in 64 bits. The sign
 * is stripped first, and the magnitude is checked against the limit for that sign after every
 * digit.
 */
#include "manager/windows/ParseInt32.h"

#include <limits>

std::optional<std::int32_t> ParseInt32(std::wstring_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == L'+' || text.front() == L'-')) {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    // A lone sign such as "+" leaves nothing to parse and fails here.
    if (text.empty()) return std::nullopt;
    // The negative limit is one larger: "-2147483648" reaches 2147483648, which is not over the
    // limit, and negates to the minimum, while "2147483648" fails.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + (c - L'0');
        // Checking after each digit keeps the value far inside 64 bits, at most ten times the
        // limit plus nine.
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}
