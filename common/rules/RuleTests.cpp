/*
 * Maps a test text to a comparison of a value with a comparison text; an unknown test gives
 * nothing, so callers can tell it apart from a failed match.
 */
#include "common/rules/RuleTests.h"

namespace rule_tests {

std::optional<bool> Apply(const std::wstring& test, const std::wstring& value, const std::wstring& text) {
    if (test == kContains) return value.find(text) != std::wstring::npos;
    if (test == kDoesNotContain) return value.find(text) == std::wstring::npos;
    if (test == kBeginsWith) return value.find(text) == 0;
    if (test == kEndsWith) {
        // The size check comes first so that value.size() - text.size() cannot wrap; for "ab"
        // ending with "b", rfind gives 1, which equals 2 - 1.
        return value.size() >= text.size() && value.rfind(text) == value.size() - text.size();
    }
    if (test == kIsEqualTo) return value == text;
    return std::nullopt;
}

}  // namespace rule_tests
