#pragma once
#include "base/ErrorCodes.h"
#include "base/Error.h"

#include <cstdint>
#include <string>

// Errors of the POP3 and IMAP client layer. Every operation that can fail hands back a Result whose
// Error has a code below and a text that names the cause, including the server's own words when
// the server refused a command.
namespace platform::mail {

enum ErrorCode : std::uint32_t {
    kNoError = 0,
    kErrorCancelled = 0x80042714,
    kErrorConnectionReset = 0x80042746,
    kErrorTimedOut = 0x8004274C,
    kErrorConnectionRefused = 0x8004274D,
    kErrorNetworkUnreachable = 0x80042751,
    kErrorHostNotFound = 0x80042AF9,
    kErrorNotConnected = 0x80043001,
    kErrorInvalidArgument = 0x80043002,
    kErrorTlsFailed = 0x80043003,
    kErrorCertificateRejected = 0x80043004,
    kErrorSecureNotSupported = 0x80043005,
    kErrorLoginFailed = 0x80043006,
    kErrorServerRefused = 0x80043007,
    kErrorProtocol = 0x80043008,
    kErrorNoSuchMessage = 0x80043009,
    kErrorMessageTooLarge = 0x8004300A,
    kErrorNoMailboxSelected = 0x8004300B,
    kErrorTraceFailed = 0x8004300C,
    kErrorOutOfMemory = 0x8004300D,
    kErrorConnectionClosed = 0x8004300E,
    kErrorNoMoreMailboxes = 0x80043015,
};
static_assert(errors::kMailSocketCodes.Holds(kErrorCancelled) && errors::kMailSocketCodes.Holds(kErrorHostNotFound));
static_assert(errors::kMailCodes.Holds(kErrorNotConnected) && errors::kMailCodes.Holds(kErrorNoMoreMailboxes));

// The layer's own text for a code.
std::string ErrorText(std::uint32_t code);

// The failure for a code: the code's own text, followed by ": " and the detail when there is one.
Error MailError(std::uint32_t code, const std::string& detail = {});

}  // namespace platform::mail
