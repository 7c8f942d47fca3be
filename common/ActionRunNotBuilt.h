#pragma once
#include "common/IAction.h"

// The run of a kind whose work is not built yet fails clearly instead of pretending to succeed.
// Each kind's run lives in its own file, common/Action<Kind>Run.cpp, so it can be filled alone.
[[noreturn]] void ThrowRunNotBuilt(const IAction& action);
