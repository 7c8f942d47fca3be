#pragma once
#include "platform/fs/UniqueFd.h"

#include <atomic>

namespace platform::ipc {

// Wakes a thread that waits on descriptors, from any thread: an eventfd that becomes readable
// when signalled and stays readable until it is cleared. Waiters put Descriptor() in their poll.
class WakeSignal {
public:
    // Throws the system-error Exception when the descriptor cannot be made.
    WakeSignal();

    // Safe at any time, from any thread, also from a signal handler.
    void Signal() noexcept;
    // True while signalled; never waits, and makes no system call (a session asks before every
    // read and write).
    bool IsSignalled() const noexcept { return signalled_.load(std::memory_order_acquire); }
    // Back to not signalled (for a signal that stands for "look again", not "stop for good").
    void Clear() noexcept;

    int Descriptor() const noexcept { return fd_.Get(); }

private:
    fs::UniqueFd fd_;
    // Mirrors the descriptor's state for IsSignalled; lock-free, so Signal stays safe in a handler.
    std::atomic<bool> signalled_{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace platform::ipc
