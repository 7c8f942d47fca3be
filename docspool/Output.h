#pragma once
#include <string>

namespace docspool {

// Writes a text to the standard output at once (the caller reads it after the program ended, and a
// watchdog may end the program at any moment).
void Say(const std::string& text);

}  // namespace docspool
