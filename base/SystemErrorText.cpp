/*
 * Turns error codes into readable text. SystemErrorText tries three sources in order: the fixed
 * platform texts, then the texts of facilities registered in a 16-slot table, then the C library's
 * strerror_r for codes 1 to 4095. RegisterErrorTexts fills that table during start-up, and lookups
 * read it afterwards. SystemError and ReasonText build on SystemErrorText.
 */
#include "base/SystemErrorText.h"

#include "base/Strings.h"

#include <array>
#include <cstring>
#include <string>

namespace platform::errors {
namespace {

// Returns nullptr for any code outside the platform set, so SystemErrorText goes on to the
// registered facilities.
const wchar_t* PlatformText(std::uint32_t code) {
    switch (code) {
    case kServiceNotInstalled: return L"The specified service does not exist as an installed service.";
    case kServiceControlNotAccepted: return L"The requested control is not valid for this service.";
    case kServiceNotRunning: return L"The service has not been started.";
    case kServiceAlreadyRunning: return L"An instance of the service is already running.";
    case kServiceAccessDenied: return L"Access is denied.";
    case kServiceNotStartedByManager: return L"The service process could not connect to the service controller.";
    case kSharedStateLockHeld: return L"Another process holds the lock of a shared event for more than 5 seconds.";
    case kPrinterNotFound: return L"Printer not found.";
    case kPrinterJobFailed: return L"The print job could not be completed.";
    case kPrinterNotAcceptingJobs: return L"The printer is not accepting jobs.";
    case kPrinterUnreachable: return L"The print server is not reachable.";
    case kDrawingFailed: return L"The drawing operation could not be completed.";
    case kNoDrawingSurface: return L"The device context handle is invalid.";
    case kNoFontFamilies: return L"No font family is installed.";
    case kKeyNotFound: return L"The system cannot find the file specified.";
    case kControlNotFound: return L"Control ID not found.";
    case kWindowClassNotFound: return L"Cannot find window class.";
    case kListHasNoSelection: return L"No entry of the list is selected.";
    case kSoundFormatNotSupported: return L"The sound file is not in a format that can be played.";
    case kSoundDeviceUnavailable: return L"The sound device cannot be opened.";
    default: return nullptr;
    }
}

struct Registered {
    CodeRange range;
    FacilityTexts texts;
};

// Filled during static initialisation only, before any thread starts; read-only afterwards.
std::array<Registered, 16>& Registry() {
    // The function-local static is built on the first call, so registrations made by other files'
    // namespace-scope initialisers find it ready whatever order those files initialise in.
    static std::array<Registered, 16> registry{};
    return registry;
}

}  // namespace

bool RegisterErrorTexts(const CodeRange& range, FacilityTexts texts) {
    for (Registered& entry : Registry()) {
        // A slot whose function pointer is null is free, so slots fill in registration order.
        if (!entry.texts) {
            entry = {range, texts};
            return true;
        }
    }
    return true;  // the table is sized for every facility; a further one keeps bare codes
}

std::optional<std::wstring> SystemErrorText(std::uint32_t code) {
    if (const wchar_t* text = PlatformText(code)) return std::wstring(text);
    for (const Registered& entry : Registry()) {
        // The first registered range that holds the code wins; facility texts are UTF-8.
        if (entry.texts && entry.range.Holds(code)) return ToWide(entry.texts(code), CP_UTF8);
    }
    // Only codes 1 to 4095 reach strerror_r, so an unregistered facility code such as 0x20000001
    // gives no text.
    if (code == 0 || code > 4095) return std::nullopt;
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which for unknown codes reads "Unknown error N".
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    // Compares the 13 characters of the prefix "Unknown error", so any code number after it still
    // matches.
    if (!text || std::strncmp(text, "Unknown error", 13) == 0) return std::nullopt;
    std::wstring wide;
    // Each byte becomes one wide character of the same value (0 to 255), with no multibyte
    // decoding.
    for (const char* p = text; *p; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return wide;
}

}  // namespace platform::errors

namespace platform {

Error SystemError(std::uint32_t code) {
    const auto text = errors::SystemErrorText(code);
    // An empty text here lets ReasonText fill the gap later.
    return Error{code, text ? ToNarrow(*text, CP_UTF8) : std::string()};
}

std::wstring ReasonText(const Error& error) {
    std::wstring reason = ToWide(error.text, CP_UTF8);
    if (reason.empty()) reason = errors::SystemErrorText(error.code).value_or(L"");
    // For example, code 70000 has no text from any source and reads "error 70000".
    if (reason.empty()) reason = L"error " + std::to_wstring(error.code);
    return reason;
}

}  // namespace platform
