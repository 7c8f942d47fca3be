#pragma once
#include "common/Mutex.h"

// Holds the trace mutex while the user wants the service to trace its network conversation; the
// service traces whenever the mutex exists.
class TraceMutexHolder {
public:
    TraceMutexHolder() = default;
    TraceMutexHolder(const TraceMutexHolder&) = delete;
    TraceMutexHolder& operator=(const TraceMutexHolder&) = delete;
    ~TraceMutexHolder();

    bool IsHeld() const { return held_; }
    // Lets go when held, takes it otherwise. Throws the system-error Exception when the mutex
    // cannot be made.
    void Toggle();

private:
    void Acquire();
    void Release();

    MutexTrace mutex_;
    bool held_ = false;
};
