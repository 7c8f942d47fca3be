#pragma once
#include "base/Result.h"

#include <cstdint>
#include <filesystem>

namespace platform::fs {

// What the file system says about one file.
struct FileStatus {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // content changed, nanoseconds since 1970
    std::int64_t changedNs = 0;   // content or attributes changed
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t permissions = 0;  // the mode's permission bits
    bool isFolder = false;
    bool isRegular = false;

    bool IsSameFile(const FileStatus& other) const { return device == other.device && inode == other.inode; }
    // The same file, unchanged since: same size and the same change times.
    bool IsSameVersion(const FileStatus& other) const {
        return IsSameFile(other) && size == other.size && modifiedNs == other.modifiedNs &&
               changedNs == other.changedNs;
    }
};

// The status of an open file, or of the file a path names (following a link).
Result<FileStatus> StatusOf(int fd);
Result<FileStatus> StatusOf(const std::filesystem::path& path);

}  // namespace platform::fs
