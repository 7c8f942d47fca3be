#pragma once
#include <cstdint>
#include <string>

// Errors of the POP3 and IMAP client layer. Like a socket library, the layer reports failure by
// its return value and keeps the reason per thread: a code and a text that names the cause,
// including the server's own words when the server refused a command.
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

struct Error {
    std::uint32_t code = kNoError;
    std::string text;  // UTF-8
};

// The last error of the calling thread.
const Error& LastError();
// Sets the calling thread's last error: the code's own text, followed by ": " and the detail
// when there is one.
void SetLastError(std::uint32_t code, const std::string& detail = {});
void ClearLastError();
void RestoreLastError(const Error& error);

// The layer's own text for a code.
std::string ErrorText(std::uint32_t code);

}  // namespace platform::mail
