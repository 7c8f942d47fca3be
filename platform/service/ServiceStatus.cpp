/*
 * Turns a state number into the words the command-line controller prints; any number outside the
 * seven states gives "in an unknown state".
 */
#include "platform/service/ServiceStatus.h"

namespace platform::service {

std::string_view StateWords(std::uint32_t state) {
    switch (state) {
    case kStopped: return "stopped";
    case kStartPending: return "starting";
    case kStopPending: return "stopping";
    case kRunning: return "running";
    case kContinuePending: return "resuming";
    case kPausePending: return "pausing";
    case kPaused: return "paused";
    default: return "in an unknown state";
    }
}

}  // namespace platform::service
