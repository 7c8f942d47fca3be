// Cost of the template language: compiling the forward action's default texts, evaluating the
// default reply body ("? body | quote ?") over bodies of 1 KiB, 1 MiB and 16 MiB, a save path with a
// date and padding, and the text filters that remove or replace pieces of a large body.
//
//   BM_Compile/<n>          one compile of forward default n (to, from, subject, body)
//   BM_QuoteBody/<bytes>    one evaluation of the reply body; bytes_per_second counts the body
//   BM_SavePath             one evaluation of a dated, padded file path
//   BM_BodyFilter/<f>/<b>   one evaluation of "? body | f ?" over a body of b bytes
//   BM_CopyBody/<bytes>     a plain copy of the body into a new text: the floor that the memory of
//                           the machine sets (each evaluation copies the value at least once)
//
// Evaluation should be linear (16 MiB no dearer than 20 times 1 MiB) and quote at 50 MiB/s or more.
// The body is mail-like text: ASCII lines of 20 to 76 characters with CR LF, a third of them
// quoted, some holding addresses, so one character is one byte of the message.
#include "service/mail/DateTime.h"
#include "service/template/Template.h"
#include "service/template/TemplateVariables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::wstring_view, 4> kForwardDefaults{
    L"? from ?", L"? to ?", L"? subject | re ?", L"Thank you for your message.\r\n\r\n? body | quote ?"};

std::wstring Body(std::size_t size) {
    static constexpr std::wstring_view kWords =
        L"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut "
        L"labore et dolore magna aliqua Jane Doe <jane.doe@example.org> wrote on Monday: path/to\\file ";
    std::wstring body;
    body.reserve(size + 80);
    std::uint32_t seed = 12345;
    while (body.size() < size) {
        seed = seed * 1103515245 + 12345;
        const std::size_t length = 20 + (seed >> 16) % 57;
        const std::size_t start = (seed >> 8) % (kWords.size() - length);
        if ((seed >> 4) % 3 == 0) body += L"> ";
        body.append(kWords.substr(start, length));
        body += L"\r\n";
    }
    body.resize(size);
    return body;
}

TemplateVariables Variables(std::size_t bodySize) {
    TemplateVariables variables;
    DateHeaderReader reader(L"Mon, 3 Jan 2011 10:20:30 +0100 (CET)");
    variables.Set(L"serial", TemplateValue(std::wstring(L"1234")));
    variables.Set(L"subject", TemplateValue(std::wstring(L"Quarterly figures")));
    variables.Set(L"from", TemplateValue(std::wstring(L"\"Doe, Jane\" <jane.doe@example.org>")));
    variables.Set(L"to", TemplateValue(std::wstring(L"Printer <printer@example.com>")));
    variables.Set(L"body", TemplateValue(Body(bodySize)));
    variables.Set(L"date", TemplateValue(ParseEmailDate(reader)));
    return variables;
}

void BM_Compile(benchmark::State& state) {
    const std::wstring_view text = kForwardDefaults[static_cast<std::size_t>(state.range(0))];
    Template compiled(L"");
    for (auto _ : state) {
        compiled.Compile(text);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(text.begin(), text.begin() + std::min<std::size_t>(text.size(), 16)));
}

void Evaluate(benchmark::State& state, const std::wstring& text, std::size_t bodySize) {
    const TemplateVariables variables = Variables(bodySize);
    const Template compiled(text);
    for (auto _ : state) benchmark::DoNotOptimize(compiled.Evaluate(variables));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bodySize));
}

void BM_QuoteBody(benchmark::State& state) {
    Evaluate(state, std::wstring(kForwardDefaults[3]), static_cast<std::size_t>(state.range(0)));
}

void BM_SavePath(benchmark::State& state) {
    Evaluate(state, L"/var/spool/mail-archive/? date | datelocal | dateformat:%Y/%m/%d ?/"
                    L"? serial | padding:0,8 ?-? subject | normalise | truncate:40 ?.eml", 0);
}

void BM_BodyFilter(benchmark::State& state, const wchar_t* filter) {
    Evaluate(state, std::wstring(L"? body | ") + filter + L" ?", static_cast<std::size_t>(state.range(0)));
}

void BM_CopyBody(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::wstring body = Body(size);
    for (auto _ : state) {
        std::wstring copy = body;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

}  // namespace

BENCHMARK(BM_Compile)->DenseRange(0, 3);
BENCHMARK(BM_QuoteBody)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePath);
BENCHMARK_CAPTURE(BM_BodyFilter, normalise, L"normalise")->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BodyFilter, stripslashes, L"stripslashes")->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BodyFilter, emailname, L"emailname")->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CopyBody)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
