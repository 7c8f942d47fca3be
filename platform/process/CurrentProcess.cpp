/*
 * Reports the effective user id and, in 32-bit builds only, asks uname whether the kernel's
 * machine is x86_64 or aarch64.
 */
#include "platform/process/CurrentProcess.h"

#include "base/Exception.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::process {

std::uint32_t EffectiveUserId() { return ::geteuid(); }

bool IsThirtyTwoBitOnSixtyFourBitKernel() {
    // A 64-bit build answers at compile time without asking the kernel.
    if constexpr (sizeof(void*) != 4) {
        return false;
    } else {
        utsname system;
        if (uname(&system) != 0) TV_THROW_ERRNO();
        return std::strcmp(system.machine, "x86_64") == 0 || std::strcmp(system.machine, "aarch64") == 0;
    }
}

}  // namespace platform::process
