/*
 * Copies at most the first 300 bytes, turning each control byte and DEL into a space, then drops
 * trailing spaces.
 */
#include "platform/mail/ServerText.h"

namespace platform::mail {

std::string ServerText(std::string_view text) {
    constexpr std::size_t kMaxLength = 300;
    std::string out;
    for (char c : text.substr(0, kMaxLength)) {
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace platform::mail
