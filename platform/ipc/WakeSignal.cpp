#include "platform/ipc/WakeSignal.h"

#include "base/Exception.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::ipc {

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!fd_) TV_THROW_ERRNO();
}

void WakeSignal::Signal() noexcept {
    signalled_.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    // A full counter is still signalled: nothing is lost when the write fails.
    [[maybe_unused]] const ssize_t written = ::write(fd_.Get(), &one, sizeof one);
}

void WakeSignal::Clear() noexcept {
    signalled_.store(false, std::memory_order_release);
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(fd_.Get(), &count, sizeof count);
}

}  // namespace platform::ipc
