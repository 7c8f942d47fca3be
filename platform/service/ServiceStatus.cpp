#include "platform/service/ServiceStatus.h"

namespace platform::service {

std::string_view StateName(std::uint32_t state) {
    switch (state) {
    case kStopped: return "STOPPED";
    case kStartPending: return "START_PENDING";
    case kStopPending: return "STOP_PENDING";
    case kRunning: return "RUNNING";
    case kContinuePending: return "CONTINUE_PENDING";
    case kPausePending: return "PAUSE_PENDING";
    case kPaused: return "PAUSED";
    default: return "UNKNOWN";
    }
}

}  // namespace platform::service
