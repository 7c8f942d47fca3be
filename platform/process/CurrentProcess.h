#pragma once
#include <cstdint>

// Facts about the running process.
namespace platform::process {

// The effective user's number.
std::uint32_t EffectiveUserId();

// True when a 32-bit build of the program runs on a 64-bit kernel. Throws the system-error
// Exception when the kernel cannot be asked.
bool IsThirtyTwoBitOnSixtyFourBitKernel();

}  // namespace platform::process
