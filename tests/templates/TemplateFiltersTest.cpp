/*
 * Checks each template filter through a real template. ExpectFilterCases sets t to the case's
 * input and d to a fixed date, wraps the chain into a template, and compares RunTemplate's
 * outcome, so every case states its text or the stage and message of its error. Tests that format
 * dates set TZ with ZoneScope first.
 */
#include "service/template/PaddingFilter.h"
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

// These messages are raised during evaluation, so cases give them as the third field of the
// outcome.
constexpr const wchar_t* kNotText = L"Incorrect type in template filter (not text)";
constexpr const wchar_t* kNotDate = L"Incorrect type in template filter (not date)";
constexpr const wchar_t* kDateCount = L"Incorrect number of parameters to date filter.";
// 10:00 at +0100 is 09:00 UTC; the date cases expect one hour or the other depending on the
// conversion in the chain.
constexpr const wchar_t* kDate = L"Mon, 3 Jan 2011 10:00:00 +0100";

// One filter chain applied to the text t or, for the chains that name d, to the date kDate.
struct FilterCase {
    std::wstring chain;
    std::wstring input;
    TemplateOutcome expected;
};

void ExpectFilterCases(std::initializer_list<FilterCase> cases) {
    for (const auto& c : cases) {
        TemplateVariables variables;
        variables.Set(L"t", TemplateValue(c.input));
        variables.Set(L"d", TemplateValue(tvtest::ParseDate(kDate)));
        // "quote" becomes "? t | quote ?" and "d | dateutc" becomes "? d | dateutc ?"; a chain
        // such as "datelocal" without the "d " prefix runs on the text t.
        const std::wstring text = c.chain.starts_with(L"d ") ? L"? " + c.chain + L" ?" : L"? t | " + c.chain + L" ?";
        ExpectOutcome(RunTemplate(text, variables), c.expected, text);
    }
}

// Quote turns CRLF, CR and LF each into CRLF and prefixes every line with "> "; a final line break
// adds no further line, and empty input stays empty. Re adds "Re: " unless the text already starts
// with "re:" in any case, and a leading blank defeats that check.
TEST(TemplateFilters, TextFilters) {
    // Truncate accepts only plain decimal digits up to 4294967295, counts characters, and keeps é
    // and the emoji whole. Padding rejects widths above 65536 and a fill longer than one
    // character. Trim and the case filters touch only ASCII characters.
    ExpectFilterCases({
        {L"quote", L"a\r\nb\rc\n", {L"> a\r\n> b\r\n> c"}},
        {L"quote", L"a\n\nb", {L"> a\r\n> \r\n> b"}},
        {L"quote", L"", {L""}},
        {L"quote", L"a", {L"> a"}},
        {L"quote", L"\r\n", {L"> "}},
        {L"quote", L"\n\ra\r\r\n", {L"> \r\n> \r\n> a\r\n> "}},
        {L"quote | quote", L"a\nb", {L"> > a\r\n> > b"}},
        {L"re", L"RE: hello", {L"RE: hello"}},
        {L"re", L"re:x", {L"re:x"}},
        {L"re", L" Re: x", {L"Re:  Re: x"}},
        {L"re", L"Re", {L"Re: Re"}},
        {L"re", L"", {L"Re: "}},
        {L"truncate:0", L"abc", {L""}},
        {L"truncate:5", L"abc", {L"abc"}},
        {L"truncate:4294967295", L"abc", {L"abc"}},
        {L"truncate:abc", L"abc", {L"", L"", L"Incorrect parameter to truncate filter: abc"}},
        {L"truncate:-1", L"abc", {L"", L"", L"Incorrect parameter to truncate filter: -1"}},
        {L"truncate:+1", L"abc", {L"", L"", L"Incorrect parameter to truncate filter: +1"}},
        {L"truncate:4294967296", L"abc", {L"", L"", L"Incorrect parameter to truncate filter: 4294967296"}},
        {L"truncate", L"abc", {L"", L"", L"Incorrect number of parameters for truncate filter."}},
        {L"truncate:2", L"\u00E9\U0001F600x", {L"\u00E9\U0001F600"}},
        {L"padding:0,3", L"12345", {L"12345"}},
        {L"padding:0,x", L"1", {L"", L"", L"Incorrect second parameter to padding filter: x"}},
        {L"padding:0,-5", L"1", {L"", L"", L"Incorrect second parameter to padding filter: -5"}},
        {L"padding:0,4294967295", L"1", {L"", L"", L"Incorrect second parameter to padding filter: 4294967295"}},
        {L"padding:0,65537", L"1", {L"", L"", L"Incorrect second parameter to padding filter: 65537"}},
        {L"padding:00,5", L"1", {L"", L"", L"First parameter to padding filter must be a single character."}},
        {L"padding:0", L"1", {L"", L"", L"Incorrect number of parameters for padding filter."}},
        {L"padding:\u00E9,4", L"\U0001F600", {L"\u00E9\u00E9\u00E9\U0001F600"}},
        {L"normalise", L"a:b/c?", {L"ab/c"}},
        {L"normalize", L"\"*<>|\x01\t\r\n\x1F x\u00A0", {L" x\u00A0"}},
        {L"stripslashes", L"a/b\\c", {L"abc"}},
        {L"trim", L" \t\v\f\r\nx y\n\v", {L"x y"}},
        {L"trim", L"\u00A0x\u00A0", {L"\u00A0x\u00A0"}},
        // Only A to Z and a to z change case.
        {L"lower", L"\u00C0BC d\u00C9f", {L"\u00C0bc d\u00C9f"}},
        {L"upper", L"\u00E0bc D\u00E9F", {L"\u00E0BC D\u00E9F"}},
        {L"null:a,b", L"Abc", {L"Abc"}},
    });
}

// Width 65536 passes the parameter check, but the result is cut to kMaxWidth characters, the fill
// included.
TEST(TemplateFilters, PaddingWidthCap) {
    ExpectFilterCases({
        {L"padding:0,65536", L"1", {std::wstring(PaddingFilter::kMaxWidth - 1, L'0') + L"1"}},
    });
}

TEST(TemplateFilters, AddressFilters) {
    // Text without "@" counts as an address whose box and domain are empty.
    ExpectFilterCases({
        {L"emailbox", L"Jane Doe <jane.doe@example.org>", {L"jane.doe"}},
        {L"emaildomain", L"Jane Doe <jane.doe@example.org>", {L"example.org"}},
        {L"emailbox", L"postmaster", {L""}},
        {L"emaildomain", L"postmaster", {L""}},
        {L"emailaddress", L"postmaster", {L"postmaster"}},
        {L"emailname", L"Jane Doe <jane.doe@example.org>", {L"Jane Doe"}},
    });
}

TEST(TemplateFilters, AddressFiltersOnOddForms) {
    struct AddressCase {
        std::wstring text, address, box, domain, name;
    };
    const AddressCase cases[] = {
        {L"\"Doe, Jane\" <j@x.org>", L"j@x.org", L"j", L"x.org", L"Doe, Jane"},
        {L"j@x.org (Jane)", L"j@x.org", L"j", L"x.org", L"Jane"},
        {L"j@x.org", L"j@x.org", L"j", L"x.org", L""},
        {L"  <j@x.org>  ", L"j@x.org", L"j", L"x.org", L""},
        {L"friends: a@x.org, Bo <b@y.org>;", L"a@x.org", L"a", L"x.org", L"friends: , Bo <b@y.org>;"},
        {L"\"", L"", L"", L"", L""},
        {L"<<>>", L"", L"", L"", L"<>"},
        {L"@@@", L"", L"", L"", L"@@@"},
    };
    // Each row runs all four address filters on the same text; for a group the first address is
    // taken, and the name is the rest of the text with that address removed.
    for (const auto& c : cases) {
        ExpectFilterCases({
            {L"emailaddress", c.text, {c.address}},
            {L"emailbox", c.text, {c.box}},
            {L"emaildomain", c.text, {c.domain}},
            {L"emailname", c.text, {c.name}},
        });
    }
}

// Dateutc moves the hour from 10 to 09, and dateoriginal brings back the written zone. A value
// that is still a date at the end of the chain fails as not text, so null passes a date through
// unchanged. Dateformat needs exactly one parameter: an unquoted comma makes two, while quotes
// keep the comma.
TEST(TemplateFilters, DateFilters) {
    tvtest::ZoneScope zone("UTC");
    ExpectFilterCases({
        {L"d | dateutc | dateformat:%H", L"", {L"09"}},
        {L"d | dateformat:%H", L"", {L"10"}},
        {L"d | dateutc | dateoriginal | dateformat:%H", L"", {L"10"}},
        {L"d | dateformat:%a %d %b %Y %H:%M:%S", L"", {L"Mon 03 Jan 2011 10:00:00"}},
        {L"d | dateformat:'%Y-%m-%d, %H%M' | upper", L"", {L"2011-01-03, 1000"}},
        {L"datelocal", L"text", {L"", L"", kNotDate}},
        {L"d | dateutc:x", L"", {L"", L"", kDateCount}},
        {L"d | dateformat", L"", {L"", L"", kDateCount}},
        {L"d | dateformat:%H,%M", L"", {L"", L"", kDateCount}},
        {L"d | null", L"", {L"", L"", kNotText}},
        {L"d | null | dateformat:%Y", L"", {L"2011"}},
        {L"d | truncate:2", L"", {L"", L"", kNotText}},
        {L"d | dateformat:%Y | dateutc", L"", {L"", L"", kNotDate}},
        // The parameter count is checked before the kind of the value.
        {L"d | truncate", L"", {L"", L"", L"Incorrect number of parameters for truncate filter."}},
        {L"d | padding:0,x", L"", {L"", L"", L"Incorrect second parameter to padding filter: x"}},
        {L"dateutc:x", L"text", {L"", L"", kDateCount}},
        {L"dateformat", L"text", {L"", L"", kDateCount}},
    });
}

TEST(TemplateFilters, DateLocalUsesTheMachinesZone) {
    // The local form is made when the date is read, so the zone is set first.
    tvtest::ZoneScope zone("America/New_York");
    // The date is 09:00 UTC and New York is five hours behind in January, so datelocal gives
    // 04:00, and dateutc after it gives 09 again.
    ExpectFilterCases({
        {L"d | datelocal | dateformat:%Y-%m-%d %H:%M", L"", {L"2011-01-03 04:00"}},
        {L"d | datelocal | dateutc | dateformat:%H", L"", {L"09"}},
    });
}

}  // namespace
