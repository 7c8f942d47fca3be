/*
 * Turns a desktop access check into the first problem found, as a message that names the user and
 * the command that fixes it. Root skips the group checks; the folders are checked for every user.
 */
#include "manager/AccessProblem.h"

#include "common/Files.h"
#include "base/Strings.h"

std::optional<std::wstring> AccessProblem(const platform::users::DesktopAccess& access) {
    const std::wstring user = ToWide(access.userName, CP_UTF8);
    // For root, only the folder checks below apply.
    if (!access.root) {
        if (!access.groupExists) {
            return L"The user " + user +
                   L" may not use Tavrel: the group tavrel does not exist, so Tavrel is not installed on this "
                   L"machine. Install it (sudo scripts/install.sh), add the user with \"sudo adduser " +
                   user + L" tavrel\", then log in again.";
        }
        if (!access.groupInSession) {
            // The group lists the user but the session does not carry it, so the membership was
            // added after login.
            if (access.groupListsUser) {
                return L"The user " + user +
                       L" is in the group tavrel, but this session started before the user was added. Log out "
                       L"and log in again to use Tavrel.";
            }
            return L"The user " + user + L" may not use Tavrel: only members of the group tavrel may. Add the user with "
                   L"\"sudo adduser " + user + L" tavrel\", then log out and log in again.";
        }
    }
    // The data folder is checked before the IPC root, and only the first unreachable one is
    // reported.
    for (const auto& [folder, reachable] : {std::pair{access.dataFolder, access.dataFolderReachable},
                                            std::pair{access.ipcRoot, access.ipcRootReachable}}) {
        if (!reachable) {
            return L"The user " + user + L" (group tavrel) cannot use the folder " + WideFromPath(folder) +
                   L". Install Tavrel again (sudo scripts/install.sh), which gives the group tavrel its rights "
                   L"there.";
        }
    }
    return std::nullopt;
}
