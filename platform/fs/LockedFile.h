#pragma once
#include "base/Result.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace platform::fs {

// One file held exclusively while the object lives: opening fails at once (EBUSY) while another
// descriptor holds it, instead of waiting. The lock is on the file the path names: a file renamed
// over the path between the open and the lock is noticed and opened again.
class LockedFile {
public:
    enum class Access { Read, Write, ReadWrite };

    // Opens the file, creating it with `permissions` when it is missing.
    static Result<LockedFile> Open(const std::filesystem::path& path, Access access, std::uint32_t permissions);

    LockedFile(LockedFile&&) noexcept = default;
    LockedFile& operator=(LockedFile&&) noexcept = default;

    // The status when opened, or at the last RefreshStatus, Truncate.
    const FileStatus& Status() const { return status_; }
    Result<void> RefreshStatus();

    // Reads up to `count` bytes at `offset`; the number read (fewer at the end of the file).
    Result<std::size_t> ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;
    Result<void> WriteAt(std::uint64_t offset, const void* buffer, std::size_t count);
    Result<void> Truncate(std::uint64_t size);
    // Flushes the file's data to the disk.
    Result<void> Flush();

private:
    LockedFile(UniqueFd fd, FileStatus status) : fd_(std::move(fd)), status_(status) {}

    UniqueFd fd_;
    FileStatus status_;
};

}  // namespace platform::fs
