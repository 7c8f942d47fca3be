#include "base/Strings.h"
#include "service/ServiceProgram.h"

#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    ServiceProgram program;
    return program.Main(argc, argv);
}

// The system's arguments are UTF-8 on this platform; the program works with wide text.
int main(int argc, char** argv) {
    std::vector<std::wstring> words;
    words.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) words.push_back(ToWide(argv[i], CP_UTF8));
    std::vector<wchar_t*> pointers;
    for (auto& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return wmain(argc, pointers.data());
}
