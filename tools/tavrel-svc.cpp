// tavrel-svc start|stop|pause|continue|status: controls the Tavrel service as the system's own
// service tool would. A control waits until the service has left the pending state it caused.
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

void PrintStatus(const Status& status) {
    const std::string name(StateName(status.currentState));
    std::printf("SERVICE_NAME: Tavrel\nSTATE: %u %s\nCONTROLS_ACCEPTED: 0x%X\nWAIT_HINT: %u\n", status.currentState,
                name.c_str(), status.controlsAccepted, status.waitHint);
}

int Fail(const platform::Error& error) {
    std::string text = error.text.empty() ? "unknown error" : error.text;
    for (char& c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    std::fprintf(stderr, "tavrel-svc: %s (%u)\n", text.c_str(), error.code);
    return 1;
}

int WaitWhilePending(Status status) {
    const auto deadline = std::chrono::steady_clock::now() + kPendingLimit;
    while (IsPending(status.currentState) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto now = QueryServiceStatus();
        if (!now) return Fail(now.GetError());
        status = *now;
    }
    PrintStatus(status);
    return IsPending(status.currentState) ? 1 : 0;
}

int Usage() {
    std::fprintf(stderr, "usage: tavrel-svc start|stop|pause|continue|status\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Usage();
    const std::string command = argv[1];
    if (command == "status") {
        const auto status = QueryServiceStatus();
        if (!status) return Fail(status.GetError());
        PrintStatus(*status);
        return 0;
    }
    if (command == "start") {
        if (const auto started = StartService(); !started) return Fail(started.GetError());
        const auto status = QueryServiceStatus();
        if (!status) return Fail(status.GetError());
        return WaitWhilePending(*status);
    }
    std::uint32_t control = 0;
    if (command == "stop") control = kControlStop;
    else if (command == "pause") control = kControlPause;
    else if (command == "continue") control = kControlContinue;
    else return Usage();
    const auto status = ControlService(control);
    if (!status) return Fail(status.GetError());
    return WaitWhilePending(*status);
}
