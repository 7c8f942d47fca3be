#include "common/rules/RuleTests.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct RuleTestCase {
    const wchar_t* test;
    const wchar_t* value;
    const wchar_t* text;
    std::optional<bool> expected;
};

// Value and text arrive lower-cased; the tests themselves compare exactly.
const RuleTestCase kRuleTestCases[] = {
    {L"Contains", L"monthly invoice", L"invoice", true},
    {L"Contains", L"monthly invoice", L"refund", false},
    {L"Does not contain", L"monthly invoice", L"invoice", false},
    {L"Does not contain", L"monthly invoice", L"refund", true},
    {L"Begins with", L"monthly invoice", L"month", true},
    {L"Begins with", L"monthly invoice", L"invoice", false},
    // The first occurrence decides, even when a later one would not start at 0.
    {L"Begins with", L"abab", L"ab", true},
    {L"Ends with", L"monthly invoice", L"voice", true},
    {L"Ends with", L"monthly invoice", L"monthly", false},
    {L"Ends with", L"abab", L"ab", true},
    {L"Ends with", L"abc", L"xabc", false},
    {L"Ends with", L"abc", L"abc", true},
    {L"Is equal to", L"abc", L"abc", true},
    {L"Is equal to", L"abc", L"ab", false},
    // An empty text occurs at the start and the end of every value.
    {L"Contains", L"abc", L"", true},
    {L"Begins with", L"abc", L"", true},
    {L"Ends with", L"abc", L"", true},
    {L"Does not contain", L"abc", L"", false},
    {L"Is equal to", L"abc", L"", false},
    {L"Is equal to", L"", L"", true},
    {L"Ends with", L"", L"", true},
    // Test texts are compared exactly: case and spacing as written.
    {L"contains", L"abc", L"a", std::nullopt},
    {L"Contains ", L"abc", L"a", std::nullopt},
    {L"Does Not Contain", L"abc", L"a", std::nullopt},
    {L"", L"abc", L"a", std::nullopt},
};

TEST(RuleTests, ApplyEachTest) {
    for (const RuleTestCase& c : kRuleTestCases) {
        EXPECT_EQ(rule_tests::Apply(c.test, c.value, c.text), c.expected)
            << "test \"" << testing::PrintToString(std::wstring(c.test)) << "\" value " << testing::PrintToString(std::wstring(c.value))
            << " text " << testing::PrintToString(std::wstring(c.text));
    }
}

}  // namespace
