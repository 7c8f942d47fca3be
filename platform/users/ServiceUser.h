#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::users {

// The system user the service runs as when root starts it: the user tavrel, its group, and the
// supplementary groups the service's work needs. Printing needs none (the print scheduler's socket is
// open to every user); playing a sound needs audio, for the sound devices.
struct ServiceUser {
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::vector<std::uint32_t> groups;  // the user's group first, then audio where that group exists
};

// Looks the user up; nullopt when the system has no user tavrel.
std::optional<ServiceUser> FindServiceUser();

}  // namespace platform::users
