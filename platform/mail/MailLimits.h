#pragma once
#include <chrono>
#include <cstdint>

namespace platform::mail {

// The largest message the layer accepts: a size the server announces beyond this is refused
// before anything is allocated, and a transfer that runs beyond it is cut off.
inline constexpr std::uint32_t kMaxMessageSize = 128u * 1024u * 1024u;

// How long one request may take, from the request to the end of its answer.
inline constexpr std::chrono::seconds kPop3Timeout{30};
inline constexpr std::chrono::seconds kImapTimeout{60};

// The time-outs the service's sessions use: the two above, unless a test program shortened both
// (a zero sets them back).
std::chrono::seconds Pop3SessionTimeout();
std::chrono::seconds ImapSessionTimeout();
void SetSessionTimeoutForTesting(std::chrono::seconds timeout);

inline constexpr std::uint16_t kPop3Port = 110;
inline constexpr std::uint16_t kPop3sPort = 995;
inline constexpr std::uint16_t kImapPort = 143;
inline constexpr std::uint16_t kImapsPort = 993;

enum class Security {
    None,      // in clear
    StartTls,  // in clear, then TLS through the protocol's own command before anything else
    Implicit,  // TLS from the first byte
};

}  // namespace platform::mail
