/*
 * Writes text to standard output unformatted and flushes it at once.
 */
#include "Output.h"

#include <cstdio>

namespace docspool {

void Say(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace docspool
