#include "StoredSettings.h"

#include "Failure.h"
#include "common/PrinterDevMode.h"
#include "platform/fs/FileAccess.h"

#include <cerrno>

namespace pagespool {

namespace {

// Settings are a few hundred bytes; anything far larger is not a settings file.
constexpr std::uintmax_t MaxSettingsFileSize = 1 << 20;

}  // namespace

std::vector<CupsOption> ReadSettingsFile(const std::filesystem::path& file) {
    const auto text = platform::fs::ReadWholeFile(file, MaxSettingsFileSize);
    if (!text && text.GetError().code == EFBIG) {
        throw Failure(SettingsUnreadable, "the settings file " + file.string() + " is too large");
    }
    if (!text) {
        throw Failure(SettingsUnreadable,
                      "cannot read the settings file " + file.string() + ": " + text.GetError().text);
    }
    // The file holds single-byte characters.
    std::wstring wide;
    wide.reserve(text->size());
    for (const char c : *text) {
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    PrinterDevMode settings;
    settings.ReadHex(wide);
    return settings.GetCupsOptions();
}

}  // namespace pagespool
