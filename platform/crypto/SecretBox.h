#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::crypto {

using Bytes = std::vector<std::uint8_t>;

// Authenticated encryption with this machine's key (XSalsa20-Poly1305, libsodium's secretbox).
// The sealed form is a fresh random nonce followed by the cipher text and its tag, so sealing the
// same bytes twice gives two different results.
//
// The machine key is 32 random bytes in "/etc/tavrel/machine.key" (under the platform root),
// readable by root and the group tavrel. Seal creates it when it is missing; Open never does.

// Throws the system-error Exception when the key cannot be read or made.
Bytes Seal(std::string_view plain);

// Nothing when the blob was not sealed with this machine's key, was changed, or no key exists.
std::optional<Bytes> Open(const Bytes& sealed);

}  // namespace platform::crypto
