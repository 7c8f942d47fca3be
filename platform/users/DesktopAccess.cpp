/*
 * Gathers, without changing anything, the facts that decide whether the calling user may run the
 * manager. CheckDesktopAccess takes the login name and primary group from the real user's passwd
 * entry. It then checks the group tavrel against that primary group, the group's member list, and
 * the process's effective and supplementary groups. Last, it tests the data folder and the
 * shared-object folder with Reachable, which also accepts a missing folder when the nearest
 * existing folder above it may be written to.
 */
#include "platform/users/DesktopAccess.h"

#include "platform/paths/Root.h"
#include "platform/users/SystemGroup.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::users {

namespace {

// An existing folder must let the user in, read and write; a missing one is made at first use,
// so the nearest folder above it that exists must let the user make it.
bool Reachable(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code overloads make a failed look-up count as absent instead of throwing. access()
    // checks with the real user and group ids, so the result is about the user, not the process's
    // effective rights.
    if (std::filesystem::is_directory(folder, error)) return ::access(folder.c_str(), R_OK | W_OK | X_OK) == 0;
    // Something other than a folder at that path can never be used.
    if (std::filesystem::exists(folder, error)) return false;
    std::filesystem::path above = folder.parent_path();
    while (!std::filesystem::exists(above, error) && above.has_relative_path()) above = above.parent_path();
    return std::filesystem::is_directory(above, error) && ::access(above.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

DesktopAccess CheckDesktopAccess() {
    DesktopAccess access;
    const uid_t uid = ::getuid();
    // root follows the effective user, while the name and the groups follow the real one.
    access.root = ::geteuid() == 0;

    std::vector<char> buffer(16384);
    passwd user{};
    passwd* userFound = nullptr;
    gid_t primaryGroup = static_cast<gid_t>(-1);
    if (::getpwuid_r(uid, &user, buffer.data(), buffer.size(), &userFound) == 0 && userFound) {
        access.userName = userFound->pw_name;
        primaryGroup = userFound->pw_gid;
    } else {
        access.userName = std::to_string(uid);
    }

    if (const auto found = FindGroup("tavrel")) {
        access.groupExists = true;
        const gid_t tavrel = found->gid;
        if (primaryGroup == tavrel) access.groupListsUser = true;
        for (const std::string& member : found->members)
            if (access.userName == member) access.groupListsUser = true;
        if (::getegid() == tavrel) access.groupInSession = true;
        // A count of 0 asks only for the number of groups. If the second call fails it returns -1,
        // and the loop does not run.
        const int count = ::getgroups(0, nullptr);
        if (count > 0) {
            std::vector<gid_t> groups(static_cast<std::size_t>(count));
            const int got = ::getgroups(count, groups.data());
            for (int i = 0; i < got; ++i)
                if (groups[static_cast<std::size_t>(i)] == tavrel) access.groupInSession = true;
        }
    }

    access.dataFolder = platform::paths::UnderRoot("/var/lib/Tavrel");
    access.dataFolderReachable = Reachable(access.dataFolder);
    access.ipcRoot = platform::paths::UnderRoot("/run/tavrel");
    access.ipcRootReachable = Reachable(access.ipcRoot);
    return access;
}

}  // namespace platform::users
