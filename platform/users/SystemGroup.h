#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::users {

// A group of the system's group database.
struct SystemGroup {
    std::uint32_t gid = 0;
    std::vector<std::string> members;  // the users listed in the entry, not those whose primary group it is
};

// Looks the group up by name; nullopt when the system has no such group (or the database cannot be read).
std::optional<SystemGroup> FindGroup(const std::string& name);

}  // namespace platform::users
