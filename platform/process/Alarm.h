#pragma once
// Needs nothing of ours, so that the printing programs compile it in without linking the service's
// libraries.

namespace platform::process {

// After `seconds` the process gets SIGALRM and `handler` runs as its signal handler: it may make
// only async-signal-safe calls, and is meant to end the process (_exit) with a line saying why.
// A later call replaces the earlier alarm.
void ArmAlarm(unsigned seconds, void (*handler)(int));

}  // namespace platform::process
