/*
 * Converts mailbox names between UTF-8 and IMAP's modified UTF-7. Printable ASCII passes through,
 * with '&' written as "&-". Every run of other characters becomes UTF-16 units, packed six bits at
 * a time into the alphabet below and placed between '&' and '-'. Both directions go through the
 * wide-string helpers ToWide and ToNarrow. Decoding returns the whole input unchanged at the first
 * malformed shifted run.
 */
#include "platform/mail/MailboxName.h"

#include "base/Strings.h"

#include <cstdint>
#include <vector>

namespace platform::mail {

namespace {

// A character's position is its six-bit value; ',' stands where standard base64 has '/'.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

int AlphabetIndex(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == ',') return 63;
    return -1;
}

// Writes the pending units as one shifted run and empties them; nothing when there are none.
// Example: the single unit 0x00E9 gives 16 bits, which make two full sextets with 4 bits left
// over; those are padded with zeros to a third sextet, giving "&AOk-".
void FlushShifted(std::string& out, std::vector<std::uint16_t>& units) {
    if (units.empty()) return;
    out += '&';
    std::uint32_t bits = 0;
    int count = 0;
    for (std::uint16_t unit : units) {
        bits = (bits << 16) | unit;
        count += 16;
        while (count >= 6) {
            count -= 6;
            out += kAlphabet[(bits >> count) & 0x3F];
        }
        // Keeps only the bits not yet emitted: at most 5 carry over and 16 arrive, so the 32-bit
        // accumulator never overflows.
        bits &= (1u << count) - 1;
    }
    if (count > 0) out += kAlphabet[(bits << (6 - count)) & 0x3F];
    out += '-';
    units.clear();
}

}  // namespace

std::string EncodeMailboxName(std::string_view utf8) {
    std::string out;
    std::vector<std::uint16_t> units;
    for (const wchar_t character : ToWide(utf8, CP_UTF8)) {
        auto c = static_cast<char32_t>(character);
        if (c >= 0x20 && c <= 0x7E) {
            // A printable character first closes any open shifted run, so the run comes out ahead
            // of it.
            FlushShifted(out, units);
            out += c == '&' ? std::string("&-") : std::string(1, static_cast<char>(c));
        } else if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 | (c >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 | (c & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(c));
        }
    }
    FlushShifted(out, units);
    return out;
}

std::string DecodeMailboxName(std::string_view wire) {
    std::string out;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        char c = wire[i];
        if (c != '&') {
            out += c;
            continue;
        }
        std::size_t end = wire.find('-', i + 1);
        // A '&' with no closing '-' is not modified UTF-7, so the name comes back exactly as
        // received.
        if (end == std::string_view::npos) return std::string(wire);
        if (end == i + 1) {
            out += '&';
            i = end;
            continue;
        }
        std::vector<std::uint16_t> units;
        std::uint32_t bits = 0;
        int count = 0;
        for (std::size_t k = i + 1; k < end; ++k) {
            int value = AlphabetIndex(wire[k]);
            if (value < 0) return std::string(wire);
            bits = (bits << 6) | static_cast<std::uint32_t>(value);
            count += 6;
            // Every 16 bits collected form one UTF-16 unit; fewer than 16 bits left at the '-' are
            // padding and are dropped.
            if (count >= 16) {
                count -= 16;
                units.push_back(static_cast<std::uint16_t>(bits >> count));
                bits &= (1u << count) - 1;
            }
        }
        // A run too short to hold a single unit, such as "&A-", is rejected.
        if (units.empty()) return std::string(wire);
        std::wstring decoded;
        for (std::size_t k = 0; k < units.size(); ++k) {
            char32_t u = units[k];
            if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
                units[k + 1] <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (units[k + 1] - 0xDC00);
                ++k;
            } else if (u >= 0xD800 && u <= 0xDFFF) {
                return std::string(wire);
            }
            decoded += static_cast<wchar_t>(u);
        }
        out += ToNarrow(decoded, CP_UTF8);
        i = end;
    }
    return out;
}

}  // namespace platform::mail
