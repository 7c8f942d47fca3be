#pragma once
#include "platform/fs/UniqueFd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform::ipc {

using platform::fs::UniqueFd;

// The group whose members (the desktop users running the manager) may use the shared objects;
// nothing when the group does not exist on this machine.
std::optional<std::uint32_t> TavrelGroup();

// True when the peer of a connected local socket is root, this process's own user or a member of
// the group tavrel: the users that may read the log and control the service.
bool PeerIsTrusted(int fd);

// Gives a file or folder that this process just made to the group tavrel (when it exists) with
// the given mode. Failures to change the owner are ignored: the caller may not be root.
void ShareWithGroup(int fd, std::uint32_t permissions);
void ShareWithGroup(const std::filesystem::path& path, std::uint32_t permissions);

// A name in the folder of `path` that no other process or call uses, for a file or folder made
// there and moved to `path` once it is ready.
std::filesystem::path NewNameBeside(const std::filesystem::path& path);

// The folder under which the named objects live ("/run/tavrel" under the platform root),
// created when missing.
std::filesystem::path IpcRoot();

// Folder of the named objects of one kind. A name that starts with "Global\" lives in the
// machine-wide folder, shared between users; any other name in a folder of the calling user.
// Returns the folder (created when missing) and the file name for the object.
struct ObjectLocation {
    std::filesystem::path folder;
    std::string fileName;
};
ObjectLocation LocateObject(std::string_view kind, std::wstring_view name);

}  // namespace platform::ipc
