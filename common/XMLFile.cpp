#include "common/XMLFile.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "platform/fs/FileAccess.h"
#include "platform/fs/FileReplacement.h"

#include <cerrno>
#include <cstdint>

namespace {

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

std::optional<std::string> ReadXmlFileBytes(const std::filesystem::path& path) {
    const auto unreadable = [&](const platform::Error& error) {
        return Exception(L"The file " + WideFromPath(path) + L" cannot be read: " + ToWide(error.text, CP_UTF8), TV_HERE);
    };
    // Opened without waiting, as a regular file only: a FIFO in the file's place would hold the
    // reader for good, and a folder or an unreadable file must not pass for a missing one.
    const auto fd = platform::fs::OpenRegularFile(path);
    if (!fd) {
        const std::uint32_t code = fd.GetError().code;
        if (code == ENOENT) return std::nullopt;
        if (code == EISDIR || code == EINVAL) {
            throw Exception(L"The file " + WideFromPath(path) + L" is not a regular file and is not read", TV_HERE);
        }
        throw unreadable(fd.GetError());
    }
    auto bytes = platform::fs::ReadToEnd(fd->Get(), kMaxXmlFileSize);
    if (!bytes && bytes.GetError().code == EFBIG) {
        throw Exception(L"The file " + WideFromPath(path) + L" is larger than " + std::to_wstring(kMaxXmlFileSize) +
                            L" bytes and is not read",
                        TV_HERE);
    }
    if (!bytes) throw unreadable(bytes.GetError());
    return std::move(*bytes);
}

std::optional<std::wstring> ReadXmlFile(const std::filesystem::path& path) {
    const auto bytes = ReadXmlFileBytes(path);
    if (!bytes) return std::nullopt;
    std::wstring text;
    text.reserve(bytes->size());
    DecodeXmlFile(*bytes, [&](wchar_t c) { text += c; });
    return text;
}

platform::Result<void> WriteXmlFile(const std::filesystem::path& path, std::wstring_view text) {
    // The new file keeps the old one's group and permissions (the manager writes, the service reads).
    platform::fs::FileReplacement::Options options;
    options.temporaryName = path.filename().string() + ".XXXXXX";
    options.permissions = 0660;
    options.keepAccess = true;
    return platform::fs::ReplaceFileAtomically(path, Encode(text), options);
}
