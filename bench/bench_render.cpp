// Cost of printing HTML mail bodies without a printer: each body of tests/fixtures/html/bodies is
// read, parsed, laid out and drawn into a PDF file with the installed fonts (the PDF-file device, no
// CUPS). One thread throughout.
//
//   BM_Render/<n>      one body, by its place in name order (the body's name is the label); the
//                      "cid:" images of a body are the quadrants picture of the image tests
//   BM_RenderAll       every body once, one after the other: the figure to hold against the goal
//                      of 0.4 s for all of them
//
// peak_rss_mb is the process's peak resident size so far (getrusage), fonts and all: run with
// --benchmark_filter=BM_RenderAll for the figure of the whole set alone. The goal is 30 MB.
#include "common/GlobalMemory.h"
#include "base/Strings.h"
#include "platform/graphics/PdfFileDevice.h"
#include "service/print/Font.h"
#include "service/html/PrintWithDocument.h"
#include "service/html/HTMLParser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Body {
    std::string name;
    std::wstring html;
};

const std::vector<Body>& Bodies() {
    static const std::vector<Body> bodies = [] {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(fs::path(TAVREL_SOURCE_DIR) / "tests/fixtures/html/bodies")) {
            if (entry.path().extension() == ".html") files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        std::vector<Body> read;
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            read.push_back({file.stem().string(), ToWide(bytes, IsValidUtf8(bytes) ? CP_UTF8 : CP_LATIN1)});
        }
        return read;
    }();
    return bodies;
}

std::vector<unsigned char> Picture() {
    std::ifstream in(fs::path(TAVREL_SOURCE_DIR) / "tests/fixtures/images/quadrants.png", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path& PdfFile() {
    static const fs::path file = fs::temp_directory_path() / "tavrel-bench-render.pdf";
    return file;
}

void Render(const Body& body) {
    Font::ResetSwitches();
    static const std::vector<unsigned char> picture = Picture();
    HTMLParser parser;
    // As the body print action stores a message's inline parts; one id is left out.
    for (const wchar_t* id : {L"photo0@acme", L"photo1@acme", L"photo2@acme", L"photo3@acme", L"photo4@acme",
                              L"photo5@acme", L"photo6@acme", L"photo7@acme", L"photo8@acme", L"photo9@acme",
                              L"photo10@acme", L"photo11@acme", L"logo@acme"}) {
        parser.Images()[id] = std::make_shared<GlobalMemory>(picture);
    }
    HTMLBlockContainer* root = parser.Parse(body.html);
    // A4 without an unprintable border; the document keeps its own 10 mm margins.
    const auto device = platform::graphics::OpenPdfFileDevice(PdfFile(), {21000, 29700, 0, 0, 0, 0});
    PrintWithDocument(*root, L"pdf", nullptr, 999,
                      [device](const std::string&, const std::vector<platform::print::PrintOption>&) {
                          return platform::Result<std::shared_ptr<platform::graphics::IDevice>>(device);
                      });
}

double PeakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_Render(benchmark::State& state) {
    const auto& body = Bodies().at(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) Render(body);
    state.SetLabel(body.name);
    state.counters["bytes"] = static_cast<double>(body.html.size());
    state.counters["pdf_kb"] = static_cast<double>(fs::file_size(PdfFile())) / 1024.0;
    state.counters["peak_rss_mb"] = PeakRssMegabytes();
}
BENCHMARK(BM_Render)
    ->Apply([](benchmark::internal::Benchmark* bench) {
        for (std::size_t i = 0; i < Bodies().size(); ++i) bench->Arg(static_cast<std::int64_t>(i));
    })
    ->Unit(benchmark::kMillisecond);

void BM_RenderAll(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& body : Bodies()) Render(body);
    }
    state.counters["bodies"] = static_cast<double>(Bodies().size());
    state.counters["peak_rss_mb"] = PeakRssMegabytes();
}
BENCHMARK(BM_RenderAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
