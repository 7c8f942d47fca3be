// A program for the run-a-program action that holds a check at a known point: tv_gate GATE [ARGUMENT...]
// Ends at once while the file GATE does not exist. Otherwise writes each ARGUMENT into GATE.held,
// each followed by a NUL, and waits until GATE is removed (at most a minute).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    const std::filesystem::path gate = argv[1];
    if (!std::filesystem::exists(gate)) return 0;
    {
        const auto held = gate.string() + ".held";
        std::ofstream out(held + ".tmp", std::ios::binary);
        for (int i = 2; i < argc; ++i) out << argv[i] << '\0';
        out.close();
        std::filesystem::rename(held + ".tmp", held);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::filesystem::exists(gate) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}
