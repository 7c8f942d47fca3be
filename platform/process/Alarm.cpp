/*
 * Installs `handler` for SIGALRM with no flags and an empty mask, then schedules the alarm.
 */
#include "platform/process/Alarm.h"

#include <signal.h>
#include <unistd.h>

namespace platform::process {

void ArmAlarm(unsigned seconds, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(seconds);
}

}  // namespace platform::process
