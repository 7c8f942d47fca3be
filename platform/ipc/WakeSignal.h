#pragma once
#include "platform/fs/UniqueFd.h"

namespace platform::ipc {

// Wakes a thread that waits on descriptors, from any thread: an eventfd that becomes readable
// when signalled and stays readable until it is cleared. Waiters put Descriptor() in their poll.
class WakeSignal {
public:
    // Throws the system-error Exception when the descriptor cannot be made.
    WakeSignal();

    // Safe at any time, from any thread, also from a signal handler.
    void Signal() noexcept;
    // True while signalled; never waits.
    bool IsSignalled() const noexcept;
    // Back to not signalled (for a signal that stands for "look again", not "stop for good").
    void Clear() noexcept;

    int Descriptor() const noexcept { return fd_.Get(); }

private:
    fs::UniqueFd fd_;
};

}  // namespace platform::ipc
