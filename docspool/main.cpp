// docspool: prints one PDF file on a named printer; the exit code tells how it went.
#include "PrintPdfFile.h"
#include "Watchdog.h"
#include "base/Utf8.h"

#include <vector>

namespace {

// The caller waits 32 seconds for us; end with a proper exit code before that, with room for a slow
// start.
constexpr unsigned WatchdogSeconds = 28;

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::wstring> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(utf8::ToWide(argv[i]));
    }
    std::vector<const wchar_t*> pointers;
    for (const auto& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    pointers.push_back(nullptr);
    docspool::StartWatchdog(WatchdogSeconds);
    return wmain(argc, pointers.data());
}
