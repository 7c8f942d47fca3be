#include "common/rules/RuleEmailAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const wchar_t* header;
    std::vector<std::wstring> pieces;
};

const SplitCase kSplitCases[] = {
    {L"", {}},
    {L"a@b", {L"a@b"}},
    {L"a@b, c@d", {L"a@b", L" c@d"}},
    // Empty pieces are dropped; white space stays inside a piece.
    {L"a@b,,c@d,", {L"a@b", L"c@d"}},
    {L",", {}},
    {L" , a@b", {L" ", L" a@b"}},
    // Commas inside a quoted name, a comment or angle brackets do not separate addresses.
    {L"\"Doe, Jane\" <jane@x>, bob@y", {L"\"Doe, Jane\" <jane@x>", L" bob@y"}},
    {L"bob@y (Bob, the (other, one)), c@d", {L"bob@y (Bob, the (other, one))", L" c@d"}},
    {L"\"a \\\", b\" <a@b>, c@d", {L"\"a \\\", b\" <a@b>", L" c@d"}},
    {L"<@route,@x:a@b>, c@d", {L"<@route,@x:a@b>", L" c@d"}},
    // Groups are split at their members' commas.
    {L"Team: a@b, c@d;", {L"Team: a@b", L" c@d;"}},
    // An unterminated quote keeps the rest together rather than inventing addresses.
    {L"\"Doe, Jane <jane@x>, bob@y", {L"\"Doe, Jane <jane@x>, bob@y"}},
};

TEST(AddressSplit, SplitsOnlyBetweenAddresses) {
    for (const SplitCase& c : kSplitCases) {
        EXPECT_EQ(rule_address::SplitAddresses(c.header), c.pieces) << testing::PrintToString(std::wstring(c.header));
    }
}

}  // namespace
