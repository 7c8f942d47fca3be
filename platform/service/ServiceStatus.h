#pragma once
#include <cstdint>
#include <string_view>

// What the service manager knows about the service: its states, the controls it passes on and the
// seven-field status record. The numbers are the ones the manager and the service agree on.
namespace platform::service {

// The service's name at the service manager (the systemd unit is tavrel.service).
inline constexpr std::wstring_view kServiceName = L"Tavrel";

enum State : std::uint32_t {
    kStopped = 1,
    kStartPending = 2,
    kStopPending = 3,
    kRunning = 4,
    kContinuePending = 5,
    kPausePending = 6,
    kPaused = 7,
};

enum Control : std::uint32_t {
    kControlStop = 1,
    kControlPause = 2,
    kControlContinue = 3,
    kControlInterrogate = 4,
    kControlShutdown = 5,
};

inline constexpr std::uint32_t kServiceOwnProcess = 0x10;
inline constexpr std::uint32_t kAcceptStop = 0x1;
inline constexpr std::uint32_t kAcceptPauseContinue = 0x2;
inline constexpr std::uint32_t kAcceptShutdown = 0x4;

struct Status {
    std::uint32_t serviceType = kServiceOwnProcess;
    std::uint32_t currentState = kStopped;
    std::uint32_t controlsAccepted = 0;
    std::uint32_t exitCode = 0;
    std::uint32_t serviceSpecificExitCode = 0;
    std::uint32_t checkPoint = 0;
    std::uint32_t waitHint = 0;
};

inline bool IsPending(std::uint32_t state) {
    return state == kStartPending || state == kStopPending || state == kContinuePending || state == kPausePending;
}

// The state in plain words for the command-line controller: "running", "pausing", "stopped", ...
std::string_view StateWords(std::uint32_t state);

}  // namespace platform::service
