#pragma once
// Error codes and texts of the SMTP and HTTP client layers, both built on libcurl. Kept together so
// that the code ranges stay in one place: SMTP 0x80043100-0x800431FF (and 0x80042FBC, the code the
// mail libraries have always used for a server without authentication), HTTP 0x80043200-0x800432FF.
#include "base/Error.h"

#include <cstdint>
#include <string>

namespace platform::curl {

enum TransferError : std::uint32_t {
    kNoError = 0,

    kSmtpNoAuthentication = 0x80042FBC,
    kSmtpInitialise = 0x80043101,
    kSmtpInvalidArgument = 0x80043102,
    kSmtpBadServerName = 0x80043103,
    kSmtpHostNotFound = 0x80043104,
    kSmtpConnectionRefused = 0x80043105,
    kSmtpTimedOut = 0x80043106,
    kSmtpTlsFailed = 0x80043107,
    kSmtpCertificateRejected = 0x80043108,
    kSmtpStartTlsNotOffered = 0x80043109,
    kSmtpServiceRefused = 0x8004310A,
    kSmtpLoginFailed = 0x8004310B,
    kSmtpSenderRefused = 0x8004310C,
    kSmtpRecipientRefused = 0x8004310D,
    kSmtpDataRefused = 0x8004310E,
    kSmtpMessageRefused = 0x8004310F,
    kSmtpNoRecipient = 0x80043110,
    kSmtpConnectionLost = 0x80043111,
    kSmtpFailed = 0x80043112,
    kSmtpNotConnected = 0x80043113,

    kHttpInitialise = 0x80043201,
    kHttpInvalidAddress = 0x80043202,
    kHttpHostNotFound = 0x80043203,
    kHttpConnectionRefused = 0x80043204,
    kHttpTimedOut = 0x80043205,
    kHttpTlsFailed = 0x80043206,
    kHttpCertificateRejected = 0x80043207,
    kHttpConnectionLost = 0x80043208,
    kHttpStatus = 0x80043209,
    kHttpTooManyRedirects = 0x8004320A,
    kHttpProtocolNotAllowed = 0x8004320B,
    kHttpTooLarge = 0x8004320C,
    kHttpFailed = 0x8004320D,
};

// A failure handed back by the layer: its code and a text (UTF-8) made of the code's own text and,
// after ": ", the server's reply or libcurl's words where there are any. Never holds a password.
// `kind`: Environment where the same request may well succeed later (a server down or unreachable,
// a temporary refusal); set by the layer that knows.
struct Failure {
    std::uint32_t code = kNoError;
    std::string text;
    FailureKind kind = FailureKind::Work;
};

// The layer's own text for a code.
std::string ErrorText(std::uint32_t code);

// The failure for a code, with a detail after the code's text when the detail is not empty.
Failure MakeFailure(std::uint32_t code, const std::string& detail = {});

}  // namespace platform::curl
