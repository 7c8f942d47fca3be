#pragma once
#include "common/actions/IAction.h"

// The run of a kind whose work is not built yet fails clearly instead of pretending to succeed.
[[noreturn]] void ThrowRunNotBuilt(const IAction& action);
