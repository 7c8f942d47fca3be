/*
 * Checks how Template compiles text into literal and variable tokens and evaluates them against
 * TemplateVariables. It covers "?"-delimited variables, filter chains with quoted parameters, the
 * stage at which each error appears, and name lookup. It also covers recompiling an object and
 * reusing one template. Table cases go through RunTemplate with fresh variables from Variables,
 * where only x differs from case to case.
 */
#include "service/template/Template.h"
#include "service/template/TemplateVariables.h"
#include "support/TestEnvironment.h"
#include "templates/TemplateTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tvtest::ExpectOutcome;
using tvtest::RunTemplate;
using tvtest::TemplateOutcome;

// Compile-stage message for an opening '?' that is never closed.
constexpr const wchar_t* kNoClosing = L"Template variable has no closing '?' character.";

TemplateVariables Variables(const std::wstring& x) {
    TemplateVariables variables;
    variables.Set(L"x", TemplateValue(x));
    variables.Set(L"serial", TemplateValue(std::wstring(L"17")));
    variables.Set(L"subject", TemplateValue(std::wstring(L"Hello")));
    variables.Set(L"date", TemplateValue(tvtest::ParseDate(L"Mon, 3 Jan 2011 10:00:00 +0100")));
    return variables;
}

struct LanguageCase {
    std::wstring text;
    std::wstring x;
    TemplateOutcome expected;
};

TEST(TemplateLanguage, CompilesAndEvaluates) {
    tvtest::ZoneScope zone("UTC");
    // "'1'\"2\"" joins into the parameter 12, keeping the first twelve letters. "a'b,c'd,9" gives
    // the parameters "ab,cd" and "9", so the single-character check fails. The quoted blank in
    // padding:' ',5 does not survive as a parameter, so padding reports a wrong count.
    const LanguageCase cases[] = {
        {L"", L"", {L""}},
        {L"C:\\email\\? Serial ?.eml", L"", {L"C:\\email\\17.eml"}},
        {L"??", L"", {L""}},
        {L"Re: ?", L"", {L"", kNoClosing}},
        {L"a ? b", L"", {L"", kNoClosing}},
        {L"? x ? and ? x", L"", {L"", kNoClosing}},
        {L"? subject | re", L"", {L"Hello"}},
        {L"? x | truncate:3 | upper ?", L"abcdef", {L"ABC"}},
        {L"? x | padding:'0',5 ?", L"42", {L"00042"}},
        {L"? x | padding:' ',5 ?", L"42", {L"", L"", L"Incorrect number of parameters for padding filter."}},
        {L"? x | Upper ?", L"abc", {L"", L"Unknown filter Upper"}},
        {L"? date ?", L"", {L"", L"", L"Incorrect type in template filter (not text)"}},
        {L"? date | dateformat:%Y ?", L"", {L"2011"}},
        {L"? nosuch | truncate:xyz ?", L"", {L""}},
        {L"? x | padding:'a,b',3 ?", L"1",
         {L"", L"", L"First parameter to padding filter must be a single character."}},
        // Literal text around and between variables; names stripped, looked up in any case.
        {L"From ?\tX\r\n? to ? x ?? x ?.", L"ab", {L"From ab to abab."}},
        // Both quote kinds; inside them ",", "|", "?" and the other quote are literal, and quoted and
        // unquoted pieces join.
        {L"? x | padding:\"?\",4 ?", L"ab", {L"??ab"}},
        {L"? x | padding:'\"',3 | padding:\"'\",4 ?", L"a", {L"'\"\"a"}},
        {L"? x | truncate:'1'\"2\" ?", L"abcdefghijklmnop", {L"abcdefghijkl"}},
        {L"? x | padding:a'b,c'd,9 ?", L"1", {L"", L"", L"First parameter to padding filter must be a single character."}},
        {L"? x | padding:'0,5 ?", L"1", {L"", L"Parameter string not terminated, missing ' character"}},
        {L"? x | padding:\"0,5 ?", L"1", {L"", L"Parameter string not terminated, missing \" character"}},
        // Spaces around names and parameters; empty parameters are not added.
        {L"? x | padding :  0 ,\t5\t ?", L"42", {L"00042"}},
        {L"? x | truncate: 2 , ,?", L"abc", {L"ab"}},
        {L"? x|truncate:2|upper?", L"abc", {L"AB"}},
        {L"? x | truncate:2,3 ?", L"abc", {L"", L"", L"Incorrect number of parameters for truncate filter."}},
        // Empty filter names are unknown.
        {L"? x | ?", L"abc", {L"", L"Unknown filter "}},
        {L"? x || upper ?", L"abc", {L"", L"Unknown filter "}},
        {L"? x | upper | ?", L"abc", {L"", L"Unknown filter "}},
        // The end of the text ends the filter list quietly: a filter whose name or parameter was
        // being read is dropped, filters before it stay.
        {L"? x |", L"abc", {L"abc"}},
        {L"? x | upper", L"abc", {L"abc"}},
        {L"? x | bogus", L"abc", {L"abc"}},
        {L"? x | upper | truncate:2", L"abc", {L"", L"", L"Incorrect number of parameters for truncate filter."}},
        {L"? x | truncate:1 | upper:", L"abc", {L"A"}},
        {L"? x | truncate:1, 'unterminated ?", L"abc", {L"", L"Parameter string not terminated, missing ' character"}},
        // Filter names are matched exactly after stripping, in either spelling of normalise.
        {L"? x | normalise | normalize | null:a,b | lower ?", L"A:b?C", {L"abc"}},
    };
    for (const auto& c : cases) ExpectOutcome(RunTemplate(c.text, Variables(c.x)), c.expected, c.text);
}

TEST(TemplateLanguage, EveryFilterNameCompiles) {
    for (const wchar_t* name :
         {L"normalise", L"normalize", L"null", L"lower", L"upper", L"stripslashes", L"trim", L"emailaddress",
          L"emaildomain", L"emailbox", L"emailname", L"truncate", L"re", L"quote", L"padding", L"dateformat",
          L"dateutc", L"datelocal", L"dateoriginal"}) {
        // Parameter counts are checked only at evaluation, so each name must compile without
        // parameters; the name goes into the failure message.
        EXPECT_NO_THROW(Template(std::wstring(L"? x | ") + name + L" ?")) << ToNarrow(name);
    }
}

// Lookup folds only A to Z: "subject" finds "SUBJECT", but "ä" does not find "Ä" and gives empty
// text.
TEST(TemplateLanguage, VariableNamesIgnoreTheCaseOfAToZOnly) {
    TemplateVariables variables;
    variables.Set(L"SUBJECT", TemplateValue(std::wstring(L"s")));
    variables.Set(L"\u00C4", TemplateValue(std::wstring(L"upper umlaut")));
    EXPECT_EQ(Template(L"? subject ?|? Subject ?").Evaluate(variables), L"s|s");
    EXPECT_EQ(Template(L"? \u00C4 ?|? \u00E4 ?").Evaluate(variables), L"upper umlaut|");
    // A later value under the same name replaces the earlier one.
    variables.Set(L"Subject", TemplateValue(std::wstring(L"t")));
    // Setting "Subject" replaced the value stored as "SUBJECT", since names compare ignoring ASCII
    // case.
    EXPECT_EQ(Template(L"? SUBJECT ?").Evaluate(variables), L"t");
}

TEST(TemplateLanguage, EmptyNameIsAVariableToo) {
    TemplateVariables variables;
    variables.Set(L"", TemplateValue(std::wstring(L"empty")));
    EXPECT_EQ(Template(L"<?\?><? ?>").Evaluate(variables), L"<empty><empty>");
}

TEST(TemplateLanguage, CompileReplacesTheTokensOfTheSameObject) {
    const TemplateVariables variables = Variables(L"abc");
    Template forward(L"? x ? to ? serial ?");
    EXPECT_EQ(forward.Evaluate(variables), L"abc to 17");
    // Compile drops the earlier tokens rather than appending to them, so only the new template's
    // output remains; an empty text leaves no tokens.
    forward.Compile(L"? x | upper ?");
    EXPECT_EQ(forward.Evaluate(variables), L"ABC");
    forward.Compile(L"");
    EXPECT_EQ(forward.Evaluate(variables), L"");
}

TEST(TemplateLanguage, FailedCompileKeepsTheTokensMadeBeforeTheError) {
    const TemplateVariables variables = Variables(L"abc");
    Template text(L"old");
    // The second variable's token exists before its unknown filter fails; the text after it is
    // never reached.
    EXPECT_THROW(text.Compile(L"lead ? x | upper ? mid ? x | truncate:1 | bogus ? tail"), Exception);
    // The kept tokens are "lead ", x with upper, " mid " and x with truncate:1, giving "lead ABC
    // mid a".
    EXPECT_EQ(text.Evaluate(variables), L"lead ABC mid a");
    // Here the last variable is unclosed and has no filter list, so kNoClosing is thrown without a
    // token for it, leaving "lead ABC mid ".
    EXPECT_THROW(text.Compile(L"lead ? x | upper ? mid ? x"), Exception);
    EXPECT_EQ(text.Evaluate(variables), L"lead ABC mid ");
}

TEST(TemplateLanguage, OneTemplateServesManyVariableSets) {
    tvtest::ZoneScope zone("UTC");
    const Template text(L"? x | upper ? ? date | dateutc | dateformat:%H ?");
    TemplateVariables first = Variables(L"one");
    TemplateVariables second = Variables(L"two");
    // 23:00 at -0100 is 00:00 UTC on the next day, so the second set prints 00 while the first
    // prints 09.
    second.Set(L"date", TemplateValue(tvtest::ParseDate(L"Mon, 3 Jan 2011 23:00:00 -0100")));
    EXPECT_EQ(text.Evaluate(first), L"ONE 09");
    EXPECT_EQ(text.Evaluate(second), L"TWO 00");
    // Evaluating the first set again gives the same text, so evaluation kept nothing from the
    // second set.
    EXPECT_EQ(text.Evaluate(first), L"ONE 09");
    // The filters worked on copies: the variables still hold text and the date's written form.
    EXPECT_EQ(first.Find(L"x")->GetText(), L"one");
    EXPECT_EQ(first.Find(L"date")->GetDate().selector, EmailDate::kWritten);
}

}  // namespace
