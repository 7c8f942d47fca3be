#pragma once
#include "platform/ipc/WakeSignal.h"
#include "platform/service/TerminationSignal.h"

#include <functional>
#include <thread>

namespace platform::service {

// Calls `onTerminate` on a thread of its own at every SIGTERM, for as long as the object lives: a
// service run from a console stops as the service manager would stop it, instead of dying in the
// middle of its work. Throws the system-error Exception when the thread's wake-ups cannot be made.
class TerminationWatch {
public:
    explicit TerminationWatch(std::function<void()> onTerminate);
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

private:
    void Watch();

    std::function<void()> onTerminate_;
    TerminationSignal termination_;
    ipc::WakeSignal end_;
    std::thread thread_;
};

}  // namespace platform::service
