/*
 * Arms a process alarm whose handler writes one fixed line to standard error with write and ends
 * the process at once through _exit(TimedOut).
 */
#include "Watchdog.h"

#include "Failure.h"
#include "platform/process/Alarm.h"

#include <unistd.h>

namespace pagespool {

namespace {

void OnAlarm(int) {
    static const char text[] = "pagespool: timed out\n";
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, sizeof text - 1);
    _exit(TimedOut);
}

}  // namespace

void StartWatchdog(unsigned seconds) { platform::process::ArmAlarm(seconds, OnAlarm); }

}  // namespace pagespool
