#pragma once
#include "base/Error.h"
#include "base/ErrorCodes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::errors {

// Codes of the platform layer for failures that have no errno, each in its facility's range.
enum PlatformError : std::uint32_t {
    kServiceNotInstalled = 0x10000001,
    kServiceControlNotAccepted = 0x10000002,
    kServiceNotRunning = 0x10000003,
    kServiceAlreadyRunning = 0x10000004,
    kServiceAccessDenied = 0x10000005,
    kServiceNotStartedByManager = 0x10000006,
    kSharedStateLockHeld = 0x10000007,
    kPrinterNotFound = 0x10000010,
    kPrinterJobFailed = 0x10000011,
    kPrinterNotAcceptingJobs = 0x10000012,
    kPrinterUnreachable = 0x10000013,
    kKeyNotFound = 0x10000020,
    kDrawingFailed = 0x10000030,
    kNoDrawingSurface = 0x10000031,
    kNoFontFamilies = 0x10000032,
    kControlNotFound = 0x10000040,
    kWindowClassNotFound = 0x10000041,
    kListHasNoSelection = 0x10000042,
    kSoundFormatNotSupported = 0x10000050,
    kSoundDeviceUnavailable = 0x10000051,
};
static_assert(kServiceCodes.Holds(kServiceNotInstalled) && kServiceCodes.Holds(kSharedStateLockHeld));
static_assert(kPrintCodes.Holds(kPrinterNotFound) && kPrintCodes.Holds(kPrinterUnreachable));
static_assert(kKeyStoreCodes.Holds(kKeyNotFound));
static_assert(kGraphicsCodes.Holds(kDrawingFailed) && kGraphicsCodes.Holds(kNoFontFamilies));
static_assert(kWindowCodes.Holds(kControlNotFound) && kWindowCodes.Holds(kListHasNoSelection));
static_assert(kSoundCodes.Holds(kSoundFormatNotSupported) && kSoundCodes.Holds(kSoundDeviceUnavailable));

// The system's text for an errno code, a platform code or a code of a facility that registered its
// texts; nothing when the code has no text.
std::optional<std::wstring> SystemErrorText(std::uint32_t code);

// A facility's texts (UTF-8) for the codes of its range, so that its codes read as words wherever
// they end up, also in an Exception made from the code alone. Each facility registers once, while
// the program starts (a namespace-scope initialiser in its text's file); returns true.
using FacilityTexts = std::string (*)(std::uint32_t code);
bool RegisterErrorTexts(const CodeRange& range, FacilityTexts texts);

}  // namespace platform::errors

namespace platform {

// The failure for an errno value or a platform code, with the system's text for it (empty when the
// code has none).
Error SystemError(std::uint32_t code);

// Why it failed, in words: the failure's own text, else the system's text for its code, else
// "error N".
std::wstring ReasonText(const Error& error);

}  // namespace platform
