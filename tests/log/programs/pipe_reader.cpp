// A reader of the status pipe in a process of its own, as the manager's log view is.
//   pipe_reader COUNT TIMEOUT_MS [--as-nobody | --late]
// --late: connects, then reads nothing until its standard input ends.
// Prints "connected" (or "unavailable"), then "message <size> <hex bytes>" for each message, and
// "timeout" or "disconnected" when no more come; ends after COUNT messages.
#include "base/Exception.h"
#include "common/PipeClient.h"
#include "base/Strings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <grp.h>
#include <unistd.h>

namespace {
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int count = std::atoi(argv[1]);
    const auto timeout = static_cast<std::uint32_t>(std::atoi(argv[2]));
    if (argc > 3 && std::string(argv[3]) == "--as-nobody") {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 4;
    }
    try {
        PipeClient client;
        bool open = false;
        for (int attempt = 0; attempt < 50 && !(open = client.Open()); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!open) {
            Say("unavailable");
            return 0;
        }
        Say("connected");
        if (argc > 3 && std::string(argv[3]) == "--late") {
            char byte;
            while (::read(0, &byte, 1) > 0) {
            }
        }
        for (int i = 0; i < count; ++i) {
            std::string message;
            switch (client.ReadMessage(message, timeout)) {
            case PipeClient::ReadResult::Line: {
                static constexpr char kHex[] = "0123456789ABCDEF";
                std::string hex;
                for (unsigned char c : message) {
                    hex += kHex[c >> 4];
                    hex += kHex[c & 15];
                }
                Say("message " + std::to_string(message.size()) + " " + hex);
                break;
            }
            case PipeClient::ReadResult::TimedOut:
                Say("timeout");
                return 0;
            case PipeClient::ReadResult::Disconnected:
            case PipeClient::ReadResult::Stopped:
                Say("disconnected");
                return 0;
            }
        }
        return 0;
    } catch (const Exception& e) {
        Say("exception " + ToNarrow(e.GetMessage()));
        return 0;
    }
}
