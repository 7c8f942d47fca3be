/*
 * Zeroes secret bytes through sodium_memzero, and skips the call when the size is zero.
 */
#include "platform/crypto/WipeMemory.h"

#include <sodium.h>

namespace platform::crypto {

void WipeMemory(void* bytes, std::size_t size) noexcept {
    if (size != 0) sodium_memzero(bytes, size);
}

}  // namespace platform::crypto
