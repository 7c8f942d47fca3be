#include "RuleFixtures.h"
#include "base/Exception.h"
#include "common/rules/Rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rules_test::LoadMessage;

struct FieldCase {
    const wchar_t* header;
    const wchar_t* test;
    const wchar_t* text;
    bool expected;
};

std::string Describe(const FieldCase& c) {
    return testing::PrintToString(std::wstring(c.header)) + " " + testing::PrintToString(std::wstring(c.test)) + " " +
           testing::PrintToString(std::wstring(c.text));
}

// headers.eml: Subject "Monthly Invoice ÄBC for Zoë", X-Short "abc", X-Empty empty, no X-Missing.
const FieldCase kHeaderCases[] = {
    // ASCII letters compare without case, in both directions.
    {L"Subject", L"Contains", L"INVOICE", true},
    {L"subject", L"Contains", L"invoice", true},
    {L"Subject", L"Begins with", L"mONTHLY", true},
    {L"Subject", L"Begins with", L"invoice", false},
    // Letters outside A-Z compare exactly.
    {L"Subject", L"Contains", L"ÄBC", true},
    {L"Subject", L"Contains", L"äbc", false},
    {L"Subject", L"Ends with", L"ZOë", true},
    {L"Subject", L"Ends with", L"ZOË", false},
    {L"Subject", L"Does not contain", L"invoice", false},
    {L"Subject", L"Does not contain", L"refund", true},
    {L"X-Short", L"Ends with", L"xabc", false},
    {L"X-Short", L"Ends with", L"ABC", true},
    {L"X-Short", L"Is equal to", L"Abc", true},
    {L"X-Short", L"Is equal to", L"abc ", false},
    // A missing or empty header is an empty value.
    {L"X-Missing", L"Contains", L"a", false},
    {L"X-Missing", L"Does not contain", L"a", true},
    {L"X-Missing", L"Is equal to", L"", true},
    {L"X-Empty", L"Is equal to", L"", true},
    {L"X-Empty", L"Contains", L"", true},
    {L"X-Short", L"Does not contain", L"", false},
};

TEST(RuleHeader, EvaluatesAgainstTheHeaderValue) {
    const auto message = LoadMessage("headers.eml");
    for (const FieldCase& c : kHeaderCases) {
        RuleHeader rule(c.header, c.test, c.text);
        EXPECT_EQ(rule.Evaluate(message), c.expected) << Describe(c);
    }
}

// body-word.eml: the body "   URGENT" followed by a line break.
const FieldCase kBodyCases[] = {
    {L"", L"Is equal to", L"urgent", true},
    {L"", L"Is equal to", L"Urgent", true},
    // The comparison text is never trimmed, the body always is.
    {L"", L"Is equal to", L" urgent", false},
    {L"", L"Is equal to", L"urgent\r\n", false},
    {L"", L"Begins with", L"urg", true},
    {L"", L"Ends with", L"ENT", true},
    {L"", L"Contains", L"gen", true},
    {L"", L"Does not contain", L"gen", false},
    {L"", L"Does not contain", L"invoice", true},
};

TEST(RuleBody, EvaluatesAgainstTheTrimmedBody) {
    const auto message = LoadMessage("body-word.eml");
    for (const FieldCase& c : kBodyCases) {
        RuleBody rule(c.test, c.text);
        EXPECT_EQ(rule.Evaluate(message), c.expected) << Describe(c);
    }
}

// addresses.eml:
//   From: Sales <SALES@Shop.Example>
//   To: Alice Example <alice@example.com>, bob@other.org (Bob Other)
//   Cc: "Doe, Jane" <jane@corp.example>,, carol@example.net
//   Reply-To: not an address
//   X-Group: Team: dave@team.example, erin@team.example;
//   X-One: solo@example.org, X-Empty empty, no X-Missing
const FieldCase kAddressCases[] = {
    {L"From", L"Is equal to", L"sales@shop.example", true},
    {L"From", L"Contains", L"SHOP", true},
    // Only the bare address is compared, never the name or comment as written.
    {L"From", L"Contains", L"sales <", false},
    {L"To", L"Contains", L"alice example", false},
    {L"To", L"Contains", L"bob other", false},
    {L"To", L"Is equal to", L"bob@other.org", true},
    {L"To", L"Is equal to", L"alice@example.com", true},
    {L"To", L"Begins with", L"bob@", true},
    {L"To", L"Ends with", L"example.com", true},
    {L"To", L"Ends with", L"example", false},
    // "Does not contain": the first address that contains the text fails the rule.
    {L"To", L"Does not contain", L"other.org", false},
    {L"To", L"Does not contain", L"example.com", false},
    {L"To", L"Does not contain", L"nowhere", true},
    // A name holding a comma is part of its address, not an address of its own; the double comma
    // yields no empty address.
    {L"Cc", L"Contains", L"doe", false},
    {L"Cc", L"Is equal to", L"jane@corp.example", true},
    {L"Cc", L"Is equal to", L"carol@example.net", true},
    {L"Cc", L"Is equal to", L"", false},
    {L"X-One", L"Is equal to", L"SOLO@example.org", true},
    // A group's name is no address; its members are.
    {L"X-Group", L"Is equal to", L"dave@team.example", true},
    {L"X-Group", L"Is equal to", L"erin@team.example", true},
    {L"X-Group", L"Contains", L"team:", false},
    // No address at all: "Does not contain" passes, the other four fail.
    {L"X-Missing", L"Does not contain", L"a", true},
    {L"X-Missing", L"Contains", L"", false},
    {L"X-Missing", L"Is equal to", L"", false},
    {L"X-Empty", L"Does not contain", L"a", true},
    {L"X-Empty", L"Begins with", L"", false},
    // Garbage holds no address that could contain an at sign.
    {L"Reply-To", L"Contains", L"@", false},
};

TEST(RuleEmailAddress, EvaluatesEachBareAddress) {
    const auto message = LoadMessage("addresses.eml");
    for (const FieldCase& c : kAddressCases) {
        RuleEmailAddress rule(c.header, c.test, c.text);
        EXPECT_EQ(rule.Evaluate(message), c.expected) << Describe(c);
    }
}

TEST(Rules, UnknownTestTextsFailWithTheirOwnTexts) {
    const auto headers = LoadMessage("headers.eml");
    const auto addresses = LoadMessage("addresses.eml");
    auto expectThrow = [](IRule& rule, const std::shared_ptr<Message>& message, const std::wstring& text) {
        try {
            rule.Evaluate(message);
            ADD_FAILURE() << "no exception, expected " << testing::PrintToString(text);
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetMessage(), text);
            EXPECT_EQ(e.GetCode(), Exception::kTextCode);
        }
    };
    // A header rule fails for every message, even one without the header.
    RuleHeader header(L"X-Missing", L"contains", L"a");
    expectThrow(header, headers, L"Error: Unrecognised test (95 rules)");
    RuleBody body(L"Matches", L"a");
    expectThrow(body, headers, L"Error: Not implemented yet (201 rules)");
    // An address rule fails only once an address is examined.
    RuleEmailAddress oneAddress(L"X-One", L"Matches", L"a");
    expectThrow(oneAddress, addresses, L"Error: Not implemented yet (279 rules)");
    RuleEmailAddress noAddress(L"X-Missing", L"Matches", L"a");
    EXPECT_TRUE(noAddress.Evaluate(addresses));
}

TEST(Rules, ConstantRulesIgnoreTheMessage) {
    const auto message = LoadMessage("headers.eml");
    EXPECT_TRUE(RuleTrue().Evaluate(message));
    EXPECT_FALSE(RuleFalse().Evaluate(message));
    EXPECT_TRUE(RuleTrue().Evaluate(nullptr));
    EXPECT_FALSE(RuleFalse().Evaluate(nullptr));
}

}  // namespace
