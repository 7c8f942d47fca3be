#pragma once

namespace pagespool {

// After `seconds` the program writes a line to the standard error and ends with TimedOut, so that
// its caller, which gives up after 30 seconds, learns why.
void StartWatchdog(unsigned seconds);

}  // namespace pagespool
