#pragma once
#include "platform/service/ServiceStatus.h"

#include <cstdint>

// The manager's hold on the Tavrel service: it reads the state, starts, pauses and lets the service
// continue, and never stops it. Each failure is the system-error Exception naming what could not be
// done, with the service layer's reason (not installed, access denied, not running, ...).
class ServiceControl {
public:
    ServiceControl() = default;
    ServiceControl(const ServiceControl&) = delete;
    ServiceControl& operator=(const ServiceControl&) = delete;

    platform::service::Status Query() const;
    bool IsStopped() const { return Query().currentState == platform::service::kStopped; }
    bool IsRunning() const { return Query().currentState == platform::service::kRunning; }

    void Start() const;
    void Pause() const;
    void Continue() const;

    // The current state, 0 when it cannot be read or the service is not installed: the main
    // window's and the status thread's view, for which an unreachable service is "status
    // unknown", not an error.
    static std::uint32_t ReadState() noexcept;
};
