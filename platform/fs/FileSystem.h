#pragma once
#include "platform/fs/UniqueFd.h"

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::fs {

// The machine's common application-data folder (/var/lib under the platform root). Nothing when it
// does not exist; under a private test root it is made on first use.
std::optional<std::filesystem::path> CommonAppDataFolder();

// Full path of the running program's file. Throws the system-error Exception.
std::filesystem::path ExecutablePath();

// True when an entry of that name exists, a dangling symbolic link included.
bool EntryExists(const std::filesystem::path& path);

// True when any entry of `folder` matches `pattern`, where '*' stands for any run of characters and
// '?' for one character (nothing else is special).
bool AnyEntryMatches(const std::filesystem::path& folder, std::string_view pattern);

// A new file made with O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC; an invalid descriptor and errno set
// when the name is taken or the file cannot be made.
UniqueFd CreateExclusive(const std::filesystem::path& path, mode_t mode = 0600);

// A regular file opened for reading, shared with other readers and writers; an invalid descriptor
// and errno set when it cannot be opened or is not a regular file (EISDIR for a folder).
UniqueFd OpenFileForReading(const std::filesystem::path& path);

// A file made or emptied for writing (mode for a new file); an invalid descriptor and errno set on
// failure.
UniqueFd CreateOrTruncate(const std::filesystem::path& path, mode_t mode = 0644);

// Up to `length` bytes from the descriptor: the count read, 0 at the end, -1 with errno on failure.
// An interrupted read is retried.
ssize_t ReadSome(int fd, void* buffer, std::size_t length);

// All `length` bytes or a failure (false with errno): a short write is retried until done.
bool WriteAll(int fd, const void* data, std::size_t length);

// A new empty file `folder`/`prefix`XXXXXX`suffix` with a random unique part, mode 0600.
// Throws the system-error Exception.
std::filesystem::path CreateUniqueFile(const std::filesystem::path& folder, std::string_view prefix,
                                       std::string_view suffix);

// Makes sure `folder` is a directory of the effective user, not a symbolic link, with mode 0700
// (creating it, one level, when missing). Throws Exception when it cannot be made private.
void EnsurePrivateFolder(const std::filesystem::path& folder);

}  // namespace platform::fs
