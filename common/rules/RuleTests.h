#pragma once
#include <optional>
#include <string>

// The five test texts of the single rules, compared exactly as written.
namespace rule_tests {

inline constexpr wchar_t kContains[] = L"Contains";
inline constexpr wchar_t kDoesNotContain[] = L"Does not contain";
inline constexpr wchar_t kBeginsWith[] = L"Begins with";
inline constexpr wchar_t kEndsWith[] = L"Ends with";
inline constexpr wchar_t kIsEqualTo[] = L"Is equal to";

// Applies the named test to a value and a comparison text (both already lower-cased); nothing when
// the test text is none of the five.
std::optional<bool> Apply(const std::wstring& test, const std::wstring& value, const std::wstring& text);

}  // namespace rule_tests
