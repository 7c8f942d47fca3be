#include "StoredSettings.h"

#include "Failure.h"
#include "common/PrinterDevMode.h"

#include <fstream>
#include <iterator>

namespace pagespool {

namespace {

// Settings are a few hundred bytes; anything far larger is not a settings file.
constexpr std::uintmax_t MaxSettingsFileSize = 1 << 20;

}  // namespace

std::vector<CupsOption> ReadSettingsFile(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        throw Failure(SettingsUnreadable, "cannot read the settings file " + file.string() + ": " +
                                              error.message());
    }
    if (size > MaxSettingsFileSize) {
        throw Failure(SettingsUnreadable, "the settings file " + file.string() + " is too large");
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        throw Failure(SettingsUnreadable, "cannot read the settings file " + file.string());
    }
    // The file holds single-byte characters.
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text) {
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    PrinterDevMode settings;
    settings.ReadHex(wide);
    return settings.GetCupsOptions();
}

}  // namespace pagespool
