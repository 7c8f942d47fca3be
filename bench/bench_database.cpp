// Cost of Find and Add per message on databases of 1,000, 10,000 and 100,000 records.
// Each database file is built once, directly in the record format, before the timed loops.
#include "common/MD5.h"
#include "service/accounts/PrintedMessageDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Uid(n) differs for every n, negative ones included, so the negative indexes of BM_FindNew and
// the indexes from 1,000,000,000 in BM_AddNew never match a stored record, whose uids run from 0
// to records-1.
std::wstring Uid(long n) { return L"uid-" + std::to_wstring(n) + L"-1702990000"; }
std::wstring Key(long n) { return MD5HexDigest("message " + std::to_string(n)); }
const std::wstring kAccount = MD5HexDigest("mail.example.comuser");

// Each wide character's low byte goes at every second byte from offset; the byte between stays
// zero from the record's fill. For example, L"ab" at offset 10 sets bytes 10 and 12.
void PutField(std::string& record, std::size_t offset, const std::wstring& text) {
    for (std::size_t i = 0; i < text.size(); ++i) record[offset + 2 * i] = static_cast<char>(text[i]);
}

fs::path Folder() {
    // Static, so the process makes one temporary folder on the first call, and main removes it
    // after every benchmark has run.
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tavrel-bench-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of pattern in place; if it fails, the bench aborts.
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

// A fresh copy of a database of `records` records (uids 0 .. records-1).
fs::path Database(long records, const std::string& name) {
    // The built bytes are kept per record count, so each size is generated only once; every call
    // still writes its own file, named after the benchmark.
    static std::map<long, std::string> contents;
    std::string& bytes = contents[records];
    if (bytes.empty()) {
        bytes.reserve(static_cast<std::size_t>(records) * db::kRecordSize);
        for (long n = 0; n < records; ++n) {
            std::string record(db::kRecordSize, '\0');
            PutField(record, db::kUidOffset, Uid(n));
            PutField(record, db::kMessageKeyOffset, Key(n));
            PutField(record, db::kAccountKeyOffset, kAccount);
            bytes += record;
        }
    }
    const fs::path path = Folder() / (name + "-" + std::to_string(records) + ".tvdb");
    // trunc replaces whatever an earlier run with the same name and size left, so each benchmark
    // starts from exactly `records` records.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

void BM_FindKnown(benchmark::State& state) {
    const long records = state.range(0);
    PrintedMessageDatabase database(Database(records, "find"));
    // This look-up runs before the loop, outside the timed iterations, so any first-use cost of
    // the database is not counted.
    database.Find(L"warm-up", L"-", kAccount);
    long n = 0;
    for (auto _ : state) {
        // The stride 7919 shares no factor with 1000, 10000 or 100000, so every index comes up
        // before any repeats; with 1000 records the indexes run 0, 919, 838, 757.
        const long i = (n++ * 7919) % records;
        benchmark::DoNotOptimize(database.Find(Uid(i), Key(i), kAccount));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FindNew(benchmark::State& state) {
    PrintedMessageDatabase database(Database(state.range(0), "find-new"));
    database.Find(L"warm-up", L"-", kAccount);
    long n = 0;
    for (auto _ : state) {
        // The indexes run -1, -2, and so on, none of them stored.
        const long i = -1 - n++;
        benchmark::DoNotOptimize(database.Find(Uid(i), Key(i), kAccount));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AddNew(benchmark::State& state) {
    PrintedMessageDatabase database(Database(state.range(0), "add"));
    database.Find(L"warm-up", L"-", kAccount);
    long n = 0;
    for (auto _ : state) {
        // Every Add is a new record, so the file grows as the iterations go on.
        const long i = 1'000'000'000L + n++;
        database.Add(Uid(i), Key(i), kAccount);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FindAfterAnotherWriter(benchmark::State& state) {
    // The first look-up after another process changed the file reads it whole once.
    const fs::path path = Database(state.range(0), "reindex");
    PrintedMessageDatabase database(path);
    for (auto _ : state) {
        state.PauseTiming();
        // The new modification time is set while timing is paused; only the Find that meets the
        // freshly touched file is timed.
        fs::last_write_time(path, fs::file_time_type::clock::now());
        state.ResumeTiming();
        benchmark::DoNotOptimize(database.Find(Uid(1), Key(1), kAccount));
    }
}

}  // namespace

BENCHMARK(BM_FindKnown)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FindNew)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_AddNew)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FindAfterAnotherWriter)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The error_code form reports a failure to remove the folder in ec instead of throwing.
    fs::remove_all(Folder(), ec);
    return 0;
}
