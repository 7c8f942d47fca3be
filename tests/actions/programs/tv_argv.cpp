// The program the run-a-program tests start: tv_argv FILE CODE DELAY_MS [ARGUMENT...]
// Writes each ARGUMENT into FILE, each followed by a NUL, sleeps DELAY_MS, makes FILE.done and
// ends with exit code CODE; a negative CODE ends it with the signal of that number instead.
#include <csignal>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 4) return 64;
    const std::string file = argv[1];
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 4; i < argc; ++i) out << argv[i] << '\0';
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(argv[3])));
    std::ofstream(file + ".done").put('\n');
    const int code = std::stoi(argv[2]);
    if (code < 0) std::raise(-code);
    return code;
}
