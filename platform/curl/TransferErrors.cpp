/*
 * Supplies the English text for each SMTP and HTTP transfer error code, and builds Failure values
 * from a code and an optional detail. When the program loads, ErrorText is handed to
 * errors::RegisterErrorTexts for three code sets, so that code outside this layer can turn these
 * codes into words as well. MakeFailure always starts a failure's text with ErrorText's words for
 * the code.
 */
#include "platform/curl/TransferErrors.h"

#include "base/SystemErrorText.h"

#include <cstdio>

namespace platform::curl {

namespace {
// Runs during static initialisation. The chained && stops at the first registration that returns
// false, and the stored result exists only to force the calls.
[[maybe_unused]] const bool kTextsRegistered = errors::RegisterErrorTexts(errors::kSmtpNoAuthenticationCode, &ErrorText) &&
                                               errors::RegisterErrorTexts(errors::kSmtpCodes, &ErrorText) &&
                                               errors::RegisterErrorTexts(errors::kHttpCodes, &ErrorText);
}  // namespace

// Gives a fixed text for each code of the layer, kNoError included. Any other value gets a generic
// text with the code in decimal.
std::string ErrorText(std::uint32_t code) {
    switch (code) {
    case kNoError: return "No error";
    case kSmtpNoAuthentication: return "The SMTP server does not support authentication";
    case kSmtpInitialise: return "The SMTP library could not be initialised";
    case kSmtpInvalidArgument: return "A line break or a zero character is not allowed here";
    case kSmtpBadServerName: return "The SMTP server name is not valid";
    case kSmtpHostNotFound: return "The SMTP server name could not be resolved";
    case kSmtpConnectionRefused: return "The SMTP server refused the connection";
    case kSmtpTimedOut: return "The SMTP server did not answer in time";
    case kSmtpTlsFailed: return "The secure connection to the SMTP server failed";
    case kSmtpCertificateRejected: return "The SMTP server's certificate was not accepted";
    case kSmtpStartTlsNotOffered: return "The SMTP server does not offer a secure connection (STARTTLS)";
    case kSmtpServiceRefused: return "The SMTP server refused the session";
    case kSmtpLoginFailed: return "The SMTP server refused the login";
    case kSmtpSenderRefused: return "The SMTP server refused the sender";
    case kSmtpRecipientRefused: return "The SMTP server refused the recipient";
    case kSmtpDataRefused: return "The SMTP server refused to take the message";
    case kSmtpMessageRefused: return "The SMTP server refused the message";
    case kSmtpNoRecipient: return "The message has no recipient address";
    case kSmtpConnectionLost: return "The connection to the SMTP server was lost";
    case kSmtpFailed: return "The SMTP dialogue failed";
    case kSmtpNotConnected: return "No SMTP server was named";
    case kHttpInitialise: return "The HTTP library could not be initialised";
    case kHttpInvalidAddress: return "The web address is not valid";
    case kHttpHostNotFound: return "The web server name could not be resolved";
    case kHttpConnectionRefused: return "The web server refused the connection";
    case kHttpTimedOut: return "The web server did not answer in time";
    case kHttpTlsFailed: return "The secure connection to the web server failed";
    case kHttpCertificateRejected: return "The web server's certificate was not accepted";
    case kHttpConnectionLost: return "The connection to the web server was lost";
    case kHttpStatus: return "The web server answered with an error status";
    case kHttpTooManyRedirects: return "The web server redirected too often";
    case kHttpProtocolNotAllowed: return "Only http and https addresses are followed";
    case kHttpTooLarge: return "The download is larger than allowed";
    case kHttpFailed: return "The download failed";
    default: {
        // 48 bytes hold the 23-character prefix, up to ten digits of a 32-bit code and the
        // terminator, so snprintf never cuts the text. For example, 0x80043300 gives "Unknown
        // transfer error 2147758848".
        char text[48];
        std::snprintf(text, sizeof text, "Unknown transfer error %u", code);
        return text;
    }
    }
}

// The detail is appended after ": " only when it is not empty. For example, kSmtpLoginFailed with
// the detail "535 denied" gives "The SMTP server refused the login: 535 denied". The kind field
// keeps its default, Work.
Failure MakeFailure(std::uint32_t code, const std::string& detail) {
    std::string text = ErrorText(code);
    if (!detail.empty()) text += ": " + detail;
    return {code, std::move(text)};
}

}  // namespace platform::curl
