// The main of a fuzz target in the test build: runs the target once over every file of the folders
// and files it is given, in name order, under the test build's sanitizers. A finding fails like any
// crash; the line before it names the input.
#include "platform/fs/FileAccess.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::filesystem::path> Inputs(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path given = argv[i];
        if (!std::filesystem::is_directory(given)) {
            inputs.push_back(given);
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(given))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::size_t count = 0;
    for (const auto& input : Inputs(argc, argv)) {
        // In one read: a character at a time, the megabyte seeds took longer to read than to run.
        const auto bytes = platform::fs::ReadWholeFile(input);
        if (!bytes) {
            std::fprintf(stderr, "cannot read %s: %s\n", input.c_str(), bytes.GetError().text.c_str());
            return 1;
        }
        std::fprintf(stderr, "Running: %s\n", input.c_str());
        // A copy of its own, so that a read past the end is caught.
        std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
        LLVMFuzzerTestOneInput(data.data(), data.size());
        ++count;
    }
    if (count == 0) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    std::printf("%zu inputs passed\n", count);
    return 0;
}
