#pragma once
#include "platform/users/DesktopAccess.h"

#include <optional>
#include <string>

// Why the user may not run the manager, in words that name the user, the group and the fix; nothing
// when the user may.
std::optional<std::wstring> AccessProblem(const platform::users::DesktopAccess& access);
