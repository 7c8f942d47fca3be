/*
 * Checks reading and writing a Rules set as XML through the test helpers: enabled and
 * allmustbetrue hold the flags, followed by one element per rule. ReadInto fills a Rules from text
 * and Written turns it back into text. Outputs are compared exactly, so element order, escaping
 * and spacing are all checked. Reading does not fail on values or elements it does not know: case
 * matters in the flag values, unknown elements and leaves are kept and written back, and a file
 * cut off before its end keeps what was read.
 */
#include "base/CheckedCast.h"
#include "common/rules/Rules.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tvtest::Written;

// The Rules handles only the element named rules. Text after that element's end tag, such as the
// stray ruletrue in the reading test, does not reach it.
void ReadInto(Rules& rules, const std::wstring& text) { tvtest::ReadAt(rules, L"rules", text); }

// Copies the shared pointers between Begin and End so that rules can be indexed by position.
std::vector<std::shared_ptr<IRule>> RuleList(const Rules& rules) { return {rules.Begin(), rules.End()}; }

TEST(RulesConfig, AnyWithATrueRuleIsWrittenInOrder) {
    Rules rules;
    // Mode 1 is written as "any". Enabled was never set, so its default false is written. A
    // ruletrue has no fields and is written as an empty pair of tags.
    rules.Mode() = 1;
    rules.Add(std::make_shared<RuleTrue>());
    EXPECT_EQ(Written(rules),
              L"<rules><enabled>false</enabled><allmustbetrue>any</allmustbetrue><ruletrue></ruletrue></rules>");
}

// Every kind of rule, with texts that need escaping.
const std::wstring kEveryKind =
    L"<rules><enabled>true</enabled><allmustbetrue>all</allmustbetrue>"
    L"<ruleheader><headerfield>Subject</headerfield><comparisontext>&lt;Invoice&gt; &amp; &quot;more&quot;</comparisontext>"
    L"<ruletest>Contains</ruletest></ruleheader>"
    L"<ruleemailaddress><headerfield>From</headerfield><comparisontext>@example.com</comparisontext>"
    L"<ruletest>Ends with</ruletest></ruleemailaddress>"
    L"<rulebody><comparisontext> it&apos;s urgent </comparisontext><ruletest>Does not contain</ruletest></rulebody>"
    L"<ruletrue></ruletrue><rulefalse></rulefalse>"
    L"<ruleheader><headerfield></headerfield><comparisontext></comparisontext><ruletest>No such test</ruletest></ruleheader>"
    L"</rules>";

// Entities are decoded on reading, for example &lt;Invoice&gt; becomes <Invoice>, and encoded
// again on writing, including &quot; and &apos;, so the written text must equal the input
// character for character.
TEST(RulesConfig, EveryKindRoundTripsExactly) {
    Rules rules;
    ReadInto(rules, kEveryKind);
    EXPECT_TRUE(rules.Enabled());
    EXPECT_EQ(rules.Mode(), 0);
    const auto list = RuleList(rules);
    // The six rules are a header, an e-mail address, a body, a true, a false, and a header with an
    // empty field and an unknown test.
    ASSERT_EQ(list.size(), 6u);

    const auto header = CheckedCast<RuleHeader>(list[0], TV_HERE);
    EXPECT_EQ(header->GetHeaderField(), L"Subject");
    EXPECT_EQ(header->GetComparisonText(), L"<Invoice> & \"more\"");
    EXPECT_EQ(header->GetTest(), L"Contains");
    const auto address = CheckedCast<RuleEmailAddress>(list[1], TV_HERE);
    EXPECT_EQ(address->GetHeaderField(), L"From");
    EXPECT_EQ(address->GetComparisonText(), L"@example.com");
    EXPECT_EQ(address->GetTest(), L"Ends with");
    const auto body = CheckedCast<RuleBody>(list[2], TV_HERE);
    // Leaf texts are kept as written, spaces included.
    EXPECT_EQ(body->GetComparisonText(), L" it's urgent ");
    EXPECT_EQ(body->GetTest(), L"Does not contain");
    EXPECT_NE(CheckedCastOrNull<RuleTrue>(list[3], TV_HERE), nullptr);
    EXPECT_NE(CheckedCastOrNull<RuleFalse>(list[4], TV_HERE), nullptr);
    // A test text outside the five is kept; only evaluation objects to it.
    EXPECT_EQ(CheckedCast<RuleHeader>(list[5], TV_HERE)->GetTest(), L"No such test");

    EXPECT_EQ(Written(rules), kEveryKind);
}

TEST(RulesConfig, ValueConstructorsKeepTheirArgumentOrder) {
    // The constructor takes field, test, text, while the elements are written as headerfield,
    // comparisontext, ruletest. Each argument must still land in its own element.
    const RuleHeader header(L"To", L"Is equal to", L"a@b");
    EXPECT_EQ(Written(header),
              L"<ruleheader><headerfield>To</headerfield><comparisontext>a@b</comparisontext>"
              L"<ruletest>Is equal to</ruletest></ruleheader>");
    const RuleEmailAddress address(L"Cc", L"Begins with", L"x");
    EXPECT_EQ(Written(address),
              L"<ruleemailaddress><headerfield>Cc</headerfield><comparisontext>x</comparisontext>"
              L"<ruletest>Begins with</ruletest></ruleemailaddress>");
    // A body rule has no header field, so its arguments are the test and then the text.
    const RuleBody body(L"Contains", L"y");
    EXPECT_EQ(Written(body), L"<rulebody><comparisontext>y</comparisontext><ruletest>Contains</ruletest></rulebody>");
}

TEST(RulesConfig, ReadingNeverFailsOnValuesOrUnknownElements) {
    Rules rules;
    // Enabled is set to true first, so the later false proves that reading "TRUE" overwrote it.
    rules.Enabled() = true;
    ReadInto(rules,
             L"<rules><enabled>TRUE</enabled><allmustbetrue>All</allmustbetrue>"
             // an unknown element is kept whole; its leaves change nothing
             L"<rulefuzzy><headerfield>Subject</headerfield><ruletest>Contains</ruletest></rulefuzzy>"
             // leaves of other names inside a rule are kept; fields may come in any order
             L"<ruleheader><ruletest>Contains</ruletest><colour>red</colour><headerfield>To</headerfield></ruleheader>"
             L"</rules>"
             // after its end tag the rules are no longer in charge
             L"<ruletrue></ruletrue>");
    // (the owner ignores the stray rule)
    EXPECT_FALSE(rules.Enabled());
    // "All" with a capital letter reads as mode 1, any.
    EXPECT_EQ(rules.Mode(), 1);
    const auto list = RuleList(rules);
    ASSERT_EQ(list.size(), 1u);
    const auto header = CheckedCast<RuleHeader>(list[0], TV_HERE);
    EXPECT_EQ(header->GetHeaderField(), L"To");
    // The comparisontext element was absent, so the text reads as empty, yet it is still written.
    // Known fields come out in their fixed order whatever order they were read in.
    EXPECT_EQ(header->GetComparisonText(), L"");
    EXPECT_EQ(header->GetTest(), L"Contains");
    // What was not known is written back where it stood among the known elements.
    EXPECT_EQ(Written(rules),
              L"<rules><enabled>false</enabled><allmustbetrue>any</allmustbetrue>"
              L"<rulefuzzy><headerfield>Subject</headerfield><ruletest>Contains</ruletest></rulefuzzy>"
              L"<ruleheader><headerfield>To</headerfield><colour>red</colour><comparisontext></comparisontext>"
              L"<ruletest>Contains</ruletest></ruleheader></rules>");
}

TEST(RulesConfig, AnUnclosedFileKeepsWhatWasRead) {
    Rules rules;
    // The input ends without any closing tags. The values read before that point stay in place.
    ReadInto(rules, L"<rules><enabled>true</enabled><rulebody><comparisontext>x</comparisontext>");
    EXPECT_TRUE(rules.Enabled());
    const auto list = RuleList(rules);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(CheckedCast<RuleBody>(list[0], TV_HERE)->GetComparisonText(), L"x");
}

}  // namespace
