#pragma once
#include "base/Result.h"
#include "base/Strings.h"
#include "base/Utf8.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The configuration file on disk: written as UTF-8 without a byte-order mark, read as UTF-8 or,
// when the bytes are not valid UTF-8 (files from older installs), as Latin-1.

// The largest file read: a configuration is a few kilobytes, and what is read from it takes a few
// times its size in memory.
inline constexpr std::size_t kMaxXmlFileSize = 16u * 1024u * 1024u;

// The file's bytes as stored; nothing when there is no file. Anything else that is no regular
// file, a file that cannot be read and a file larger than kMaxXmlFileSize throw the text-and-line
// Exception.
std::optional<std::string> ReadXmlFileBytes(const std::filesystem::path& path);

// Hands the characters of the file's bytes to `take` one at a time, so that no decoded copy of the
// whole file is made: UTF-8 when the bytes are valid UTF-8, else Latin-1. A zero byte is a
// character like any other.
template <class Take>
void DecodeXmlFile(std::string_view bytes, Take&& take) {
    if (!IsValidUtf8(bytes)) {
        for (const char byte : bytes) take(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
        return;
    }
    for (std::size_t pos = 0; pos < bytes.size();) take(static_cast<wchar_t>(utf8::Decode(bytes, pos)));
}

// The file's whole text, decoded as above; nothing when there is no file.
std::optional<std::wstring> ReadXmlFile(const std::filesystem::path& path);

// Replaces the file through a temporary file in the same folder, flushed to disk and renamed over
// it, so readers see the old or the new file, never a partial one. When it cannot be written, the
// failure says why and the old file is untouched.
platform::Result<void> WriteXmlFile(const std::filesystem::path& path, std::wstring_view text);
