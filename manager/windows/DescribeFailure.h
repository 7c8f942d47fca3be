#pragma once
#include "base/Error.h"

#include <string>

// A failure retold for the user: `what` (which names the file or object, e.g. "The log cannot be
// saved to /home/jo/log.txt"), a colon and the reason in words, with the failure's code kept. The
// reason is the failure's own text, or the system's text for its code.
platform::Error DescribeFailure(const std::wstring& what, const platform::Error& error);
