#include "platform/users/SystemGroup.h"

#include <grp.h>

#include <cerrno>

namespace platform::users {

std::optional<SystemGroup> FindGroup(const std::string& name) {
    // A group with many members does not fit the first buffer: it doubles until it does.
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    while (::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found) return std::nullopt;
    SystemGroup result;
    result.gid = found->gr_gid;
    for (char** member = found->gr_mem; member && *member; ++member) result.members.emplace_back(*member);
    return result;
}

}  // namespace platform::users
