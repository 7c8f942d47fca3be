// libFuzzer entry point: a template text (UTF-8), compiled and, when it compiles, evaluated against
// the variables of one message whose values are hostile too.
#include "base/Exception.h"
#include "base/Strings.h"
#include "service/mail/DateTime.h"
#include "service/template/Template.h"
#include "service/template/TemplateVariables.h"

#include <boost/lexical_cast.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

EmailDate Date(const wchar_t* header) {
    DateHeaderReader reader(header);
    return ParseEmailDate(reader);
}

// 64 Ki characters of short lines in every line-break form: quoted text, reply prefixes, addresses
// in odd forms, path and control characters, characters outside the BMP.
std::wstring Body() {
    static constexpr std::array<std::wstring_view, 16> kLines{
        L"", L"> quoted", L"Re: re: RE:x", L"\"Doe, Jane\" <j@x.org>", L"j@x.org (Jane)",
        L"friends: a@x.org, Bo <b@y.org>;", L"<<j@x.org>>", L"@@", L"\t trailing \v\f", L"C:\\email\\a/b",
        L"a:b*c?d|e\"f<g>h", L"\x01\x1F\x7F", L"\u00E9\u00C9 \u20AC \U0001F600", L"=?utf-8?q?Andr=C3=A9?= <a@b>",
        L"(comment) <> \"", L"j@x.org j@x.org <j@x.org>"};
    static constexpr std::array<std::wstring_view, 3> kBreaks{L"\r\n", L"\n", L"\r"};
    std::wstring body;
    for (std::size_t i = 0; body.size() < 65536; ++i) {
        body += kLines[i % kLines.size()];
        body += kBreaks[i % kBreaks.size()];
    }
    body.resize(65536);
    return body;
}

const TemplateVariables& Variables() {
    static const TemplateVariables variables = [] {
        TemplateVariables v;
        v.Set(L"serial", TemplateValue(std::wstring(L"17")));
        v.Set(L"subject", TemplateValue(std::wstring(L" Re: \"Hello\" | world? ")));
        v.Set(L"from", TemplateValue(std::wstring(L"\"Doe, Jane\" <jane.doe@example.org>")));
        v.Set(L"to", TemplateValue(std::wstring(L"friends: a@x.org, Bo <b@y.org>;")));
        v.Set(L"body", TemplateValue(Body()));
        v.Set(L"date", TemplateValue(Date(L"Mon, 3 Jan 2011 10:20:30 +0100 (CET)")));
        v.Set(L"now", TemplateValue(Date(L"Sat, 29 Feb 2020 23:59:59 -1200")));
        return v;
    }();
    return variables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TemplateVariables& variables = Variables();
    try {
        const Template compiled(ToWide(std::string_view(reinterpret_cast<const char*>(data), size), CP_UTF8));
        compiled.Evaluate(variables);
    } catch (const Exception&) {
        // Syntax, parameter and type errors.
    } catch (const std::out_of_range&) {
        // Boost's calendar errors.
    } catch (const boost::bad_lexical_cast&) {
    }
    return 0;
}
