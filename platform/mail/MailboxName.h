#pragma once
#include <string>
#include <string_view>

namespace platform::mail {

// IMAP mailbox names travel in modified UTF-7 (RFC 3501 5.1.3); the rest of the program
// uses UTF-8.
std::string EncodeMailboxName(std::string_view utf8);
// A name that is not valid modified UTF-7 is returned unchanged.
std::string DecodeMailboxName(std::string_view wire);

}  // namespace platform::mail
