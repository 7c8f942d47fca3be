#pragma once
#include <cstddef>

namespace platform::crypto {

// Overwrites the bytes with zeros in a way the compiler cannot leave out, for secrets whose memory
// is about to be given back.
void WipeMemory(void* bytes, std::size_t size) noexcept;

}  // namespace platform::crypto
