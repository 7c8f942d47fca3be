/*
 * Looks up the user tavrel, doubling the buffer while the look-up reports ERANGE, and builds the
 * ids the service switches to; a uid of 0 is refused.
 */
#include "platform/users/ServiceUser.h"

#include "platform/users/SystemGroup.h"

#include <pwd.h>

#include <cerrno>
#include <vector>

namespace platform::users {

std::optional<ServiceUser> FindServiceUser() {
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwnam_r("tavrel", &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // A user that would be root is no drop at all.
    if (!found || found->pw_uid == 0) return std::nullopt;
    ServiceUser user;
    user.uid = found->pw_uid;
    user.gid = found->pw_gid;
    user.groups.push_back(user.gid);
    // audio is added only when it exists and is not already the primary group, so no id appears
    // twice.
    if (const auto audio = FindGroup("audio"); audio && audio->gid != user.gid) user.groups.push_back(audio->gid);
    return user;
}

}  // namespace platform::users
