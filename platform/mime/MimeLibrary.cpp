/*
 * Sets up GMime once for the whole process, holds the parser options that every parse shares, and
 * maps MIME error codes to texts. Initialise runs InitialiseOnce under std::call_once, so
 * concurrent first callers wait for a single setup, and later calls only report whether it
 * succeeded. ParserOptions is usable only after a successful Initialise. The error texts are also
 * registered with the errors module during static initialisation.
 */
#include "platform/mime/MimeInternal.h"

#include "base/Strings.h"
#include "base/SystemErrorText.h"

#include <mutex>

namespace platform::mime {
namespace {

GMimeParserOptions* options = nullptr;
bool initialised = false;

void InitialiseOnce() {
    // GMime is never shut down: it lives as long as the process, shared by every thread.
    g_mime_init();
    options = g_mime_parser_options_new();
    // Without options, initialised stays false, and every later Initialise reports
    // kErrorInitialise because call_once never runs this again.
    if (!options) return;
    // The list ends with null: raw 8-bit header text is tried as UTF-8 first, then as
    // windows-1252.
    static const char* fallback[] = {"UTF-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(options, fallback);
    g_mime_parser_options_set_address_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_rfc2047_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_allow_addresses_without_domain(options, TRUE);
    initialised = true;
}

}  // namespace

Result<void> Initialise() {
    static std::once_flag once;
    std::call_once(once, InitialiseOnce);
    if (!initialised) return MimeError(kErrorInitialise);
    return {};
}

namespace {
std::string NarrowText(std::uint32_t code) { return ToNarrow(GetErrorText(static_cast<ErrorCode>(code)), CP_UTF8); }
// The registration runs during static initialisation; the flag itself is never read.
[[maybe_unused]] const bool kTextsRegistered = errors::RegisterErrorTexts(errors::kMimeCodes, &NarrowText);
}  // namespace

Error MimeError(ErrorCode code) { return Error{code, ToNarrow(GetErrorText(code), CP_UTF8)}; }

std::wstring GetErrorText(ErrorCode code) {
    switch (code) {
    case kErrorNone: return L"No error";
    case kErrorInitialise: return L"The MIME library could not be initialised";
    case kErrorEmptyMessage: return L"The message is empty";
    case kErrorParse: return L"The message could not be parsed: no message header was found";
    case kErrorNoSuchPart: return L"The message has no part with that number";
    case kErrorHeaderName: return L"The header name is not valid";
    case kErrorCreateFile: return L"The file could not be created";
    case kErrorWriteFile: return L"The file could not be written";
    case kErrorExport: return L"The message could not be exported";
    case kErrorNoAddress: return L"The text holds no e-mail address";
    case kErrorContent: return L"The content of the message part could not be read";
    // A code outside the list gets a text with its number, so 99 gives "Unknown MIME library error
    // 99".
    default: return L"Unknown MIME library error " + std::to_wstring(code);
    }
}

std::wstring OneLine(std::wstring_view value) {
    std::wstring result(value);
    for (auto& c : result) {
        // Each CR and each LF becomes one space, so CRLF becomes two spaces and the length stays
        // the same.
        if (c == L'\r' || c == L'\n') c = L' ';
    }
    return result;
}

std::string OneLine(std::string_view value) {
    std::string result(value);
    for (auto& c : result) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return result;
}

namespace detail {

// Null until an Initialise succeeds.
GMimeParserOptions* ParserOptions() { return options; }

}  // namespace detail
}  // namespace platform::mime
