// The service program with a short wait of "newcheck" for another process's check of the data
// folder, so that its refusal can be met in a test: tavrel-service-checkwait SECONDS WORD...
#include "service/ServiceProgram.h"

#include <chrono>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    ServiceOptions options;
    options.newCheckWait = std::chrono::seconds(std::stol(argv[1]));
    std::vector<std::wstring> words{L"tavrel-service-checkwait"};
    for (int i = 2; i < argc; ++i) words.emplace_back(argv[i], argv[i] + std::string(argv[i]).size());
    std::vector<wchar_t*> arguments;
    for (auto& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    ServiceProgram program(options);
    return program.Main(static_cast<int>(words.size()), arguments.data());
}
