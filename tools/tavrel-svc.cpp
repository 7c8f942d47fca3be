// tavrel-svc start|stop|pause|continue|status: controls the Tavrel service as the system's own
// service tool would. A control waits until the service has left the pending state it caused.
// Each command ends by saying the service's state in one line ("tavrel is running (pid 812)").
// status exits as service tools do: 0 running, 3 stopped, 4 the state cannot be asked for, and,
// in the range left to applications, 150 paused and 151 between two states.
#include "platform/service/ServiceClient.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace platform::service;

// A service that takes longer than this to leave a pending state is reported as it stands.
constexpr auto kPendingLimit = std::chrono::seconds(60);

enum StatusExit : int {
    kExitRunning = 0,
    kExitStopped = 3,
    kExitUnknown = 4,
    kExitPaused = 150,
    kExitChanging = 151,
};

void PrintStatus(const Status& status, std::uint32_t processId) {
    if (status.currentState == kStopped || processId == 0) {
        std::printf("tavrel is %s\n", std::string(StateWords(status.currentState)).c_str());
    } else {
        std::printf("tavrel is %s (pid %u)\n", std::string(StateWords(status.currentState)).c_str(), processId);
    }
}

int StatusExitCode(std::uint32_t state) {
    if (state == kRunning) return kExitRunning;
    if (state == kStopped) return kExitStopped;
    if (state == kPaused) return kExitPaused;
    return IsPending(state) ? kExitChanging : kExitUnknown;
}

int Fail(const platform::Error& error, int exitCode = 1) {
    std::string text = error.text.empty() ? "unknown error" : error.text;
    for (char& c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    std::fprintf(stderr, "tavrel-svc: %s (%u)\n", text.c_str(), error.code);
    return exitCode;
}

// Asks for the state, every 50 ms while a change is pending, for at most kPendingLimit, and
// prints the last; `pending` makes the first question wait too. 1 when the change did not end.
int WaitWhilePending(bool pending) {
    const auto deadline = std::chrono::steady_clock::now() + kPendingLimit;
    std::uint32_t processId = 0;
    Status status;
    do {
        if (pending) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto now = QueryServiceStatus(&processId);
        if (!now) return Fail(now.GetError());
        status = *now;
        pending = IsPending(status.currentState);
    } while (pending && std::chrono::steady_clock::now() < deadline);
    PrintStatus(status, processId);
    return pending ? 1 : 0;
}

constexpr const char* kUsage = "usage: tavrel-svc start|stop|pause|continue|status\n";

// A command line that fits no command: what was wrong, and the usage, on standard error.
int Usage(const char* why) {
    std::fprintf(stderr, "tavrel-svc: %s\n%s", why, kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Usage(argc < 2 ? "a command is missing" : "one command only");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "status") {
        std::uint32_t processId = 0;
        const auto status = QueryServiceStatus(&processId);
        if (!status) return Fail(status.GetError(), kExitUnknown);
        PrintStatus(*status, processId);
        return StatusExitCode(status->currentState);
    }
    if (command == "start") {
        if (const auto started = StartService(); !started) return Fail(started.GetError());
        return WaitWhilePending(false);
    }
    std::uint32_t control = 0;
    if (command == "stop") control = kControlStop;
    else if (command == "pause") control = kControlPause;
    else if (command == "continue") control = kControlContinue;
    else return Usage(("unknown command \"" + command + "\"").c_str());
    const auto status = ControlService(control);
    if (!status) return Fail(status.GetError());
    return WaitWhilePending(IsPending(status->currentState));
}
