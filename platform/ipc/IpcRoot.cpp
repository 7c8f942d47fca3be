#include "platform/ipc/IpcRoot.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "platform/paths/Root.h"
#include "platform/users/SystemGroup.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::ipc {

std::optional<std::uint32_t> TavrelGroup() {
    const auto group = users::FindGroup("tavrel");
    if (!group) return std::nullopt;
    return group->gid;
}

bool PeerIsTrusted(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    if (credentials.uid == 0 || credentials.uid == ::geteuid()) return true;
    const auto group = TavrelGroup();
    if (!group) return false;
    if (credentials.gid == *group) return true;
    std::vector<gid_t> groups(64);
    for (;;) {
        length = static_cast<socklen_t>(groups.size() * sizeof(gid_t));
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &length) == 0) break;
        if (errno != ERANGE) return false;
        groups.resize(length / sizeof(gid_t) + 1);
    }
    groups.resize(length / sizeof(gid_t));
    for (gid_t g : groups)
        if (g == *group) return true;
    return false;
}

void ShareWithGroup(int fd, std::uint32_t mode) {
    if (auto group = TavrelGroup()) {
        if (::fchown(fd, static_cast<uid_t>(-1), *group) != 0) {
            // Not root and not a member: the file keeps the caller's group.
        }
    }
    if (::fchmod(fd, mode) != 0) TV_THROW_ERRNO();
}

void ShareWithGroup(const std::filesystem::path& path, std::uint32_t mode) {
    if (auto group = TavrelGroup()) {
        if (::chown(path.c_str(), static_cast<uid_t>(-1), *group) != 0) {
            // As above.
        }
    }
    if (::chmod(path.c_str(), mode) != 0) TV_THROW_ERRNO();
}

std::filesystem::path NewNameBeside(const std::filesystem::path& path) {
    static std::atomic<unsigned> made{0};
    static const unsigned salt = std::random_device{}();
    return path.parent_path() / ("." + path.filename().string() + ".new-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(salt) + "-" + std::to_string(made++));
}

namespace {

bool HasModeAndGroup(const std::filesystem::path& path, mode_t mode, std::optional<std::uint32_t> group) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 07777) == mode && (!group || info.st_gid == *group);
}

// Creates a folder when missing. Only a folder this call made gets the given mode, so an
// installed folder keeps the rights that installation gave it. Inside a set-group-ID folder of the
// group the new one is the group's from the start and inherits the bit, so it is made with the
// group's rights at once: the service's unit refuses any setting of a set-ID bit, and the service
// makes the shared folders in the run folder that systemd made for it. The folder is made under a
// name of its own and moved into place with its rights set: under its final name, a folder that
// root or the service had made but not yet given to the group refused the other, making the same
// object at the same moment, its files.
void EnsureFolder(const std::filesystem::path& folder, mode_t mode) {
    // Every named object passes here: one look at the disk, and the group database only when a
    // folder is made.
    struct stat existing {};
    if (::lstat(folder.c_str(), &existing) == 0) return;
    const auto group = TavrelGroup();
    const bool inherits = group && HasModeAndGroup(folder.parent_path(), 02770, group);
    const auto made = NewNameBeside(folder);
    if (::mkdir(made.c_str(), inherits ? mode & 0777 : 0700) != 0) TV_THROW_ERRNO();
    try {
        // A umask that takes the group's rights leaves them to be set here.
        if (!HasModeAndGroup(made, mode, group)) ShareWithGroup(made, mode);
    } catch (...) {
        ::rmdir(made.c_str());
        throw;
    }
    if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) == 0) return;
    const int error = errno;
    ::rmdir(made.c_str());
    // Another process made it first.
    if (error != EEXIST) throw Exception(error, TV_HERE);
}

bool IsPlainNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// A file name that stands for exactly one object name and cannot leave its folder.
std::string EscapeName(std::wstring_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    for (unsigned char c : ToNarrow(name, CP_UTF8)) {
        if (IsPlainNameCharacter(static_cast<char>(c))) {
            result += static_cast<char>(c);
        } else {
            result += '%';
            result += kHex[c >> 4];
            result += kHex[c & 15];
        }
    }
    if (result.empty() || result[0] == '.') result = "%" + result;
    return result;
}

}  // namespace

std::filesystem::path IpcRoot() {
    const auto root = platform::paths::UnderRoot("/run/tavrel");
    std::error_code error;
    std::filesystem::create_directories(root.parent_path(), error);
    // setgid, so that whatever is made inside belongs to the group.
    EnsureFolder(root, 02770);
    return root;
}

ObjectLocation LocateObject(std::string_view kind, std::wstring_view name) {
    static constexpr std::wstring_view kGlobal = L"Global\\";
    const bool global = name.substr(0, kGlobal.size()) == kGlobal;
    if (global) name.remove_prefix(kGlobal.size());
    auto folder = IpcRoot();
    if (global) {
        folder /= "global";
        EnsureFolder(folder, 02770);
    } else {
        folder /= "user-" + std::to_string(::geteuid());
        EnsureFolder(folder, 0700);
    }
    folder /= std::string(kind);
    EnsureFolder(folder, global ? 02770 : 0700);
    return {folder, EscapeName(name)};
}

}  // namespace platform::ipc
