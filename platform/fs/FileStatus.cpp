/*
 * Turns what stat and fstat report into a FileStatus. Times become whole nanoseconds since 1970,
 * and the mode is split into its permission bits and the folder and regular-file flags. Both
 * StatusOf forms fill a zeroed struct stat, return the last system error when the call fails, and
 * share FromStat.
 */
#include "platform/fs/FileStatus.h"

#include "platform/fs/DescriptorIo.h"

#include <sys/stat.h>

namespace platform::fs {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
    // Seconds are scaled and the nanosecond part added: 2 s and 500 ns give 2000000500.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStatus FromStat(const struct stat& info) {
    FileStatus status;
    status.device = info.st_dev;
    status.inode = info.st_ino;
    status.size = static_cast<std::uint64_t>(info.st_size);
    status.modifiedNs = Nanoseconds(info.st_mtim);
    status.changedNs = Nanoseconds(info.st_ctim);
    status.owner = info.st_uid;
    status.group = info.st_gid;
    status.permissions = info.st_mode & 07777;
    status.isFolder = S_ISDIR(info.st_mode);
    status.isRegular = S_ISREG(info.st_mode);
    return status;
}

}  // namespace

Result<FileStatus> StatusOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return LastSystemError();
    return FromStat(info);
}

Result<FileStatus> StatusOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return LastSystemError();
    return FromStat(info);
}

}  // namespace platform::fs
