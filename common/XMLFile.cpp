#include "common/XMLFile.h"

#include "common/Exception.h"
#include "common/Files.h"
#include "common/Strings.h"
#include "platform/fs/FileAccess.h"
#include "platform/fs/FileReplacement.h"

#include <cerrno>

namespace {

// The codecs stop at a zero; a zero inside the file is carried through piece by piece.
std::wstring Decode(std::string_view bytes, unsigned codePage) {
    std::wstring text;
    for (;;) {
        const std::size_t zero = bytes.find('\0');
        text += ToWide(bytes.substr(0, zero), codePage);
        if (zero == std::string_view::npos) return text;
        text += L'\0';
        bytes.remove_prefix(zero + 1);
    }
}

std::string Encode(std::wstring_view text) {
    std::string bytes;
    for (;;) {
        const std::size_t zero = text.find(L'\0');
        bytes += ToNarrow(text.substr(0, zero), CP_UTF8);
        if (zero == std::wstring_view::npos) return bytes;
        bytes += '\0';
        text.remove_prefix(zero + 1);
    }
}

}  // namespace

std::optional<std::wstring> ReadXmlFile(const std::filesystem::path& path) {
    const auto bytes = platform::fs::ReadWholeFile(path, kMaxXmlFileSize);
    if (!bytes && bytes.GetError().code == EFBIG) {
        throw Exception(L"The file " + WideFromPath(path) + L" is larger than " + std::to_wstring(kMaxXmlFileSize) +
                            L" bytes and is not read",
                        TV_HERE);
    }
    if (!bytes) return std::nullopt;
    return Decode(*bytes, IsValidUtf8(*bytes) ? CP_UTF8 : CP_LATIN1);
}

bool WriteXmlFile(const std::filesystem::path& path, std::wstring_view text) {
    // The new file keeps the old one's group and permissions (the manager writes, the service reads).
    platform::fs::FileReplacement::Options options;
    options.temporaryName = path.filename().string() + ".XXXXXX";
    options.permissions = 0660;
    options.keepAccess = true;
    return static_cast<bool>(platform::fs::ReplaceFileAtomically(path, Encode(text), options));
}
