#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The numbers every error code of the system is taken from. Each facility owns one range (or a few)
// and defines its codes in its own header, each checked against its range there; the ranges do not
// overlap, so a code alone says which facility gave it. The numbers of existing codes never change:
// logs, stored files and the manager show them.
namespace platform::errors {

struct CodeRange {
    std::string_view owner;  // the facility, and the header that names its codes
    std::uint32_t first;
    std::uint32_t last;

    constexpr bool Holds(std::uint32_t code) const { return code >= first && code <= last; }
};

// errno values, whose texts are the system's own.
inline constexpr CodeRange kErrnoCodes{"errno", 1, 4095};
// Platform failures that have no errno, with texts in base/SystemErrorText.cpp.
inline constexpr CodeRange kServiceCodes{"service (base/SystemErrorText.h)", 0x10000001, 0x1000000F};
inline constexpr CodeRange kPrintCodes{"print (base/SystemErrorText.h)", 0x10000010, 0x1000001F};
inline constexpr CodeRange kKeyStoreCodes{"keystore (base/SystemErrorText.h)", 0x10000020, 0x1000002F};
inline constexpr CodeRange kGraphicsCodes{"graphics (base/SystemErrorText.h)", 0x10000030, 0x1000003F};
inline constexpr CodeRange kWindowCodes{"manager windows (base/SystemErrorText.h)", 0x10000040,
                                        0x1000004F};
inline constexpr CodeRange kSoundCodes{"sound (base/SystemErrorText.h)", 0x10000050, 0x1000005F};
// The code of an Exception that carries only a text (base/Exception.h).
inline constexpr CodeRange kTextCode{"Exception", 0x20000000, 0x20000000};
// Mail sessions (platform/mail/MailError.h): the socket failures keep the numbers of the socket
// library's codes, the session failures follow.
inline constexpr CodeRange kMailSocketCodes{"mail sockets (platform/mail/MailError.h)", 0x80042710, 0x80042AFF};
inline constexpr CodeRange kMailCodes{"mail (platform/mail/MailError.h)", 0x80043001, 0x800430FF};
// Outgoing mail and web requests; a server without authentication keeps the code mail libraries
// have always given it.
inline constexpr CodeRange kSmtpNoAuthenticationCode{"smtp", 0x80042FBC, 0x80042FBC};
inline constexpr CodeRange kSmtpCodes{"smtp", 0x80043100, 0x800431FF};
inline constexpr CodeRange kHttpCodes{"http", 0x80043200, 0x800432FF};
// The MIME library (platform/mime/MimeMessage.h).
inline constexpr CodeRange kMimeCodes{"mime (platform/mime/MimeMessage.h)", 0x80043301, 0x800433FF};

inline constexpr std::array kCodeRanges = {
    kErrnoCodes, kServiceCodes, kPrintCodes,    kKeyStoreCodes,           kGraphicsCodes, kWindowCodes, kSoundCodes, kTextCode,
    kMailSocketCodes, kMailCodes, kSmtpNoAuthenticationCode, kSmtpCodes, kHttpCodes, kMimeCodes};

constexpr bool RangesAreDisjoint() {
    for (std::size_t i = 0; i < kCodeRanges.size(); ++i) {
        if (kCodeRanges[i].first > kCodeRanges[i].last) return false;
        for (std::size_t j = i + 1; j < kCodeRanges.size(); ++j) {
            const CodeRange& a = kCodeRanges[i];
            const CodeRange& b = kCodeRanges[j];
            if (a.first <= b.last && b.first <= a.last) return false;
        }
    }
    return true;
}
static_assert(RangesAreDisjoint(), "two facilities share error codes");

}  // namespace platform::errors
