/*
 * Gives each mail error code its text and builds the Error values the mail layer hands back.
 * ErrorText is handed to errors::RegisterErrorTexts for both mail code ranges when this file's
 * statics are initialized. MailError puts the code's own text first and adds the caller's detail
 * after it.
 */
#include "platform/mail/MailError.h"

#include "base/SystemErrorText.h"

#include <cstdio>

namespace platform::mail {

namespace {
// These flags are never read. They exist only so that the registration calls run during static
// initialization.
[[maybe_unused]] const bool kSocketTextsRegistered = errors::RegisterErrorTexts(errors::kMailSocketCodes, &ErrorText);
[[maybe_unused]] const bool kMailTextsRegistered = errors::RegisterErrorTexts(errors::kMailCodes, &ErrorText);
}  // namespace

Error MailError(std::uint32_t code, const std::string& detail) {
    Error error{code, ErrorText(code)};
    // An empty detail leaves the code's text as it is, with no trailing ": ".
    if (!detail.empty()) {
        error.text += ": ";
        error.text += detail;
    }
    return error;
}

std::string ErrorText(std::uint32_t code) {
    switch (code) {
    case kNoError: return "No error";
    case kErrorCancelled: return "The request was cancelled";
    case kErrorConnectionReset: return "The connection was reset by the server";
    case kErrorTimedOut: return "The server did not answer in time";
    case kErrorConnectionRefused: return "The server refused the connection";
    case kErrorNetworkUnreachable: return "The server cannot be reached";
    case kErrorHostNotFound: return "The server name was not found";
    case kErrorNotConnected: return "Not connected to a server";
    case kErrorInvalidArgument: return "Invalid argument";
    case kErrorTlsFailed: return "The secure connection could not be established";
    case kErrorCertificateRejected: return "The server's certificate was not accepted";
    case kErrorSecureNotSupported: return "The server does not offer a secure connection";
    case kErrorLoginFailed: return "The server refused the login";
    case kErrorServerRefused: return "The server refused the request";
    case kErrorProtocol: return "The server's answer could not be understood";
    case kErrorNoSuchMessage: return "There is no such message";
    case kErrorMessageTooLarge: return "The message is too large";
    case kErrorNoMailboxSelected: return "No mailbox is selected";
    case kErrorTraceFailed: return "The trace file could not be opened";
    case kErrorOutOfMemory: return "Out of memory";
    case kErrorConnectionClosed: return "The server closed the connection";
    case kErrorNoMoreMailboxes: return "There are no more mailboxes";
    // A code outside the list, such as 0x80043010, gives "Unknown mail error 0x80043010". The
    // 64-byte buffer holds that text with room to spare.
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "Unknown mail error 0x%08X", static_cast<unsigned>(code));
        return text;
    }
    }
}

}  // namespace platform::mail
