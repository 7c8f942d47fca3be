#pragma once
#include "platform/ipc/WakeSignal.h"

namespace platform::service {

// SIGTERM turned into a wake-up for as long as the object lives: the signal's handler signals
// Wake(), which a loop waits on beside its other descriptors, so the process stops at a point of
// its own choosing. The signal's former handling comes back when the object goes. One object at a
// time in a process. Throws the system-error Exception when the wake-up cannot be made.
class TerminationSignal {
public:
    TerminationSignal();
    ~TerminationSignal();
    TerminationSignal(const TerminationSignal&) = delete;
    TerminationSignal& operator=(const TerminationSignal&) = delete;

    // Signalled at every SIGTERM; the loop clears it when it has taken the request.
    ipc::WakeSignal& Wake() noexcept { return wake_; }

private:
    ipc::WakeSignal wake_;
};

}  // namespace platform::service
