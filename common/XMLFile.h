#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The configuration file on disk: written as UTF-8 without a byte-order mark, read as UTF-8 or,
// when the bytes are not valid UTF-8 (files from older installs), as Latin-1.

// The largest file read: a configuration is a few kilobytes, and its text takes several times its
// size in memory while it is read.
inline constexpr std::size_t kMaxXmlFileSize = 16u * 1024u * 1024u;

// The file's text; nothing when there is no file. Anything else that is no regular file, a file
// that cannot be read and a file larger than kMaxXmlFileSize throw the text-and-line Exception.
std::optional<std::wstring> ReadXmlFile(const std::filesystem::path& path);

// Replaces the file through a temporary file in the same folder, flushed to disk and renamed over
// it, so readers see the old or the new file, never a partial one. False when it cannot be
// written; the old file is then untouched.
bool WriteXmlFile(const std::filesystem::path& path, std::wstring_view text);
