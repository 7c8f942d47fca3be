#pragma once
#include <filesystem>
#include <string>

namespace platform::users {

// What decides whether the calling user may run the manager: root, or the group tavrel among the
// process's groups, with the data folder and the folder of the shared objects reachable.
struct DesktopAccess {
    std::string userName;  // the real user's login name, or the number when it has none
    bool root = false;
    bool groupExists = false;
    bool groupInSession = false;  // among the process's groups
    bool groupListsUser = false;  // the group file names the user (or it is the user's own group)
    std::filesystem::path dataFolder;
    bool dataFolderReachable = false;
    std::filesystem::path ipcRoot;
    bool ipcRootReachable = false;
};

// Looks, and changes nothing: no folder is made.
DesktopAccess CheckDesktopAccess();

}  // namespace platform::users
