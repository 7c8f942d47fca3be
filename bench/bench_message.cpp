// Cost of taking in a received message whose header block holds very many fields: the parse and the
// header table that rules and templates read.
//
//   BM_ManyFields/<n>   one message of n distinct fields (about 27 bytes each) and a short body
//
// Taking it in should be linear in the fields: 100,000 (2.7 MB) well under two seconds.
#include "service/mail/Message.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string MessageWithFields(int count) {
    std::string text = "From: a@example.org\r\nTo: b@example.org\r\nSubject: many fields\r\n";
    for (int i = 0; i < count; ++i) text += "X-Field-" + std::to_string(i) + ": value " + std::to_string(i) + "\r\n";
    return text + "\r\nBody\r\n";
}

void BM_ManyFields(benchmark::State& state) {
    const std::string text = MessageWithFields(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string raw = text;
        Message message(std::move(raw), 1);
        benchmark::DoNotOptimize(message.GetHeaders().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ManyFields)->Arg(12'500)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
