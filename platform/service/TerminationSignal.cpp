/*
 * Routes SIGTERM to a wake signal through one process-wide pointer: the constructor publishes
 * wake_ and installs the handler, keeping the former action, and the destructor restores both.
 */
#include "platform/service/TerminationSignal.h"

#include <atomic>
#include <cerrno>
#include <csignal>

namespace platform::service {

namespace {

std::atomic<ipc::WakeSignal*> gWake{nullptr};
struct sigaction gPrevious {};

void OnTerminate(int) {
    // errno is restored because Signal may change it under the code the signal interrupted.
    const int saved = errno;
    if (ipc::WakeSignal* wake = gWake.load()) wake->Signal();
    errno = saved;
}

}  // namespace

TerminationSignal::TerminationSignal() {
    gWake.store(&wake_);
    struct sigaction action{};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &gPrevious);
}

TerminationSignal::~TerminationSignal() {
    ::sigaction(SIGTERM, &gPrevious, nullptr);
    gWake.store(nullptr);
}

}  // namespace platform::service
