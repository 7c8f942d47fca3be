#include "Watchdog.h"

#include "Failure.h"

#include <signal.h>
#include <unistd.h>

namespace pagespool {

namespace {

void OnAlarm(int) {
    static const char text[] = "pagespool: timed out\n";
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, sizeof text - 1);
    _exit(TimedOut);
}

}  // namespace

void StartWatchdog(unsigned seconds) {
    struct sigaction action {};
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(seconds);
}

}  // namespace pagespool
