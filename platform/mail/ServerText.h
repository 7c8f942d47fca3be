#pragma once
#include <string>
#include <string_view>

namespace platform::mail {

// A server's human-readable words, made safe to show in a log line: control characters become
// spaces and the text is cut at a sensible length.
std::string ServerText(std::string_view text);

}  // namespace platform::mail
