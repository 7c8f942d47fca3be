#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform::errors {

// Codes of the platform layer for failures that have no errno. They lie above the errno range
// and below the text-exception code 0x20000000.
enum PlatformError : std::uint32_t {
    kServiceNotInstalled = 0x10000001,
    kServiceControlNotAccepted = 0x10000002,
    kServiceNotRunning = 0x10000003,
    kServiceAlreadyRunning = 0x10000004,
    kServiceAccessDenied = 0x10000005,
    kServiceNotStartedByManager = 0x10000006,
    kPrinterNotFound = 0x10000010,
    kPrinterJobFailed = 0x10000011,
    kPrinterNotAcceptingJobs = 0x10000012,
    kPrinterUnreachable = 0x10000013,
    kDrawingFailed = 0x10000030,
    kNoDrawingSurface = 0x10000031,
    kNoFontFamilies = 0x10000032,
    kKeyNotFound = 0x10000020,
    kControlNotFound = 0x10000040,
    kWindowClassNotFound = 0x10000041,
    kListHasNoSelection = 0x10000042,
};

// The system's text for an errno code or a platform code; nothing when the code has no text.
std::optional<std::wstring> SystemErrorText(std::uint32_t code);

}  // namespace platform::errors
