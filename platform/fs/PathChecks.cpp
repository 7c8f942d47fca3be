/*
 * Answers two questions about paths: whether one names a readable regular file, and whether one
 * lies on a file system served from another machine. The network check finds the nearest existing
 * folder and asks statfs for the file-system type. Only for FUSE mounts does it also read the
 * process's mount table for the type string, using the mount with the longest mount point that
 * holds the path.
 */
#include "platform/fs/PathChecks.h"

#include "platform/fs/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::fs {

bool CanOpenForReading(const std::filesystem::path& path) {
    if (path.empty()) return false;
    // O_NONBLOCK keeps the open from waiting on a FIFO or device, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. The type is checked on the open descriptor, so it is the
    // file actually opened.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return false;
    struct stat status {};
    return ::fstat(fd.Get(), &status) == 0 && S_ISREG(status.st_mode);
}

namespace {

constexpr unsigned long kFuseMagic = 0x65735546;

// The mount table's escapes (\040 for a space, ...) undone.
std::string Unescape(const std::string& field) {
    std::string result;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded, so "a\040b" becomes "a b";
        // other backslashes are kept.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                result += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        result += field[i];
    }
    return result;
}

bool IsUnder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    // Paths are compared element by element, not by characters, so /mnt/data is not under /mnt/da.
    // The empty element that a trailing separator leaves is skipped.
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

// The type of the mount that holds `path` (the one with the longest mount point above it).
std::string MountType(const std::filesystem::path& path) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    std::string type;
    std::size_t bestLength = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        // The first five fields are the mount id, parent id, device, root and mount point. The
        // type follows the " - " separator, after a variable number of optional fields.
        if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
        const auto separator = line.find(" - ");
        if (separator == std::string::npos) continue;
        std::istringstream tail(line.substr(separator + 3));
        std::string fsType;
        tail >> fsType;
        const std::filesystem::path point(Unescape(mountPoint));
        const std::size_t length = point.native().size();
        // With >=, a later line for the same mount point replaces an earlier one.
        if (IsUnder(path, point) && length >= bestLength) {
            bestLength = length;
            type = fsType;
        }
    }
    // The result is empty when no line matched or the table could not be read.
    return type;
}

}  // namespace

bool IsNetworkFileSystem(unsigned long magic, std::string_view mountType) {
    static constexpr std::array<unsigned long, 12> kNetworkMagic = {
        0x6969,      // NFS
        0x517B,      // SMB
        0xFE534D42,  // SMB2
        0xFF534D42,  // CIFS
        0x5346414F,  // OpenAFS
        0x6B414653,  // kAFS
        0x73757245,  // Coda
        0x564C,      // NCP
        0x01021997,  // 9P
        0x00C36400,  // Ceph
        0x0BD00BD0,  // Lustre
        0x47504653,  // GPFS
    };
    // The magic alone decides for the listed types; only FUSE needs the mount type.
    for (unsigned long known : kNetworkMagic)
        if (magic == known) return true;
    if (magic != kFuseMagic) return false;
    // FUSE serves local and remote file systems alike; its subtype tells which.
    static constexpr std::array<std::string_view, 10> kNetworkFuse = {
        "fuse.sshfs", "fuse.curlftpfs", "fuse.rclone", "fuse.s3fs", "fuse.gcsfuse",
        "fuse.glusterfs", "fuse.davfs2", "fuse.smbnetfs", "fuse.afpfs", "fuse.ftpfs",
    };
    for (std::string_view known : kNetworkFuse)
        if (mountType == known) return true;
    return false;
}

bool IsOnNetworkFileSystem(const std::filesystem::path& path) {
    if (!path.is_absolute()) return false;
    std::error_code error;
    std::filesystem::path existing = path.lexically_normal();
    while (!std::filesystem::exists(existing, error) && existing.has_relative_path()) existing = existing.parent_path();
    // Links are resolved so that the mount found is that of the real location; any error gives
    // false.
    existing = std::filesystem::weakly_canonical(existing, error);
    if (error) return false;
    struct statfs status {};
    if (::statfs(existing.c_str(), &status) != 0) return false;
    const auto magic = static_cast<unsigned long>(status.f_type);
    // The mount table is read only for FUSE, so other paths need just the one statfs call.
    return IsNetworkFileSystem(magic, magic == kFuseMagic ? MountType(existing) : std::string());
}

}  // namespace platform::fs
