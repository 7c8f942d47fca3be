#pragma once
#include "base/Result.h"
#include "platform/fs/UniqueFd.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

// Opening, reading and appending whole files. Every call hands back the errno value of its failure.
namespace platform::fs {

inline constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// Whether the last component of a path may be a symbolic link.
enum class Links { Follow, Refuse };

// An existing file, opened for reading.
Result<UniqueFd> OpenForReading(const std::filesystem::path& path, Links links = Links::Follow);

// A regular file, opened for reading: EISDIR for a folder, EINVAL for anything else that is no
// regular file (a FIFO or a device fails at once, without waiting on it).
Result<UniqueFd> OpenRegularFile(const std::filesystem::path& path);

// A file made, or emptied, for writing; a new one gets `permissions`.
Result<UniqueFd> CreateOrTruncate(const std::filesystem::path& path, std::uint32_t permissions);

// Up to `size` bytes from the descriptor's position, in one read: 0 at the end of the file.
Result<std::size_t> ReadSome(int fd, void* buffer, std::size_t size);

// Everything from the descriptor's position to the end of the file. A file of more than `limit`
// bytes fails with EFBIG, without reading beyond the limit.
Result<std::string> ReadToEnd(int fd, std::size_t limit = kNoLimit);

// The whole file (OpenForReading and ReadToEnd).
Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t limit = kNoLimit,
                                  Links links = Links::Follow);

// Appends the bytes in one write, creating the file with `permissions` when it is missing; never
// through a symbolic link.
Result<void> AppendToFile(const std::filesystem::path& path, std::string_view bytes, std::uint32_t permissions);

// Appends the bytes and a line end, in one write, to a regular file (or a new one made with
// `permissions`); never through a symbolic link. A last line without its line end (a write cut short
// by a crash) is cut off first: completed, it would pass for a line that was written whole.
Result<void> AppendLine(const std::filesystem::path& path, std::string_view line, std::uint32_t permissions);

// Flushes a file's content to the disk; a missing file is no failure.
Result<void> SyncFile(const std::filesystem::path& path);

// Writes the bytes over the start of a regular file and cuts it to their length, creating it with
// `permissions` (whatever the umask) when it is missing; never through a symbolic link. The file
// stays the same file: no new inode and no rename, so it is cheap enough for a value rewritten
// all the time. Readers that must not see the write half done need a lock of their own.
Result<void> OverwriteFile(const std::filesystem::path& path, std::string_view bytes, std::uint32_t permissions);

// Reads a regular file of at most `limit` bytes (a missing file reads as empty and is created with
// `permissions`) and writes `change` of its text over it as OverwriteFile does, through one
// descriptor; never through a symbolic link. A file over the limit reads as empty. Callers that
// need the read and the write to be one step hold a lock of their own.
Result<void> RewriteFile(const std::filesystem::path& path, std::size_t limit, std::uint32_t permissions,
                         const std::function<std::string(std::string_view)>& change);

// Removes a file; one that is already gone is no failure.
Result<void> RemoveFile(const std::filesystem::path& path);
// Removes an empty folder; one that is already gone is no failure.
Result<void> RemoveEmptyFolder(const std::filesystem::path& path);

// A file kept only to be locked (see Lock): opened for reading, made with `permissions` (less the
// umask) when missing; never through a symbolic link, and never emptied or written.
Result<UniqueFd> OpenLockFile(const std::filesystem::path& path, std::uint32_t permissions);

// A lock on the whole of an open file, held until the descriptor is closed. Shared and Exclusive
// wait for it; ExclusiveNow fails at once with EWOULDBLOCK while another descriptor holds a lock,
// SharedNow while another holds an exclusive one.
enum class LockMode { Shared, Exclusive, ExclusiveNow, SharedNow };
Result<void> Lock(int fd, LockMode mode);

// The longest the service waits for a lock that another process of the group may hold: real
// holders keep theirs for microseconds.
inline constexpr std::chrono::seconds kLongestLockWait{5};

// Takes a Shared or Exclusive lock, trying until `limit` has passed: another process may hold it
// for as long as it likes. Then the failure is ETIMEDOUT, of kind Environment, with a text that
// names `path` (the locked file) and the limit.
Result<void> LockWithin(int fd, LockMode mode, std::chrono::seconds limit, const std::filesystem::path& path);

}  // namespace platform::fs
