#pragma once
#include "base/Result.h"
#include "platform/service/ServiceStatus.h"

#include <cstdint>
#include <functional>
#include <string_view>

// The service side of the service manager. A process started by the service manager (systemd, or
// this layer's own launcher) hands its service function to StartDispatcher: the function runs on a
// thread of its own while the calling thread serves the control socket and calls the registered
// control handler for every control that arrives. A process started any other way gets
// kServiceNotStartedByManager at once and may run in the foreground instead.
namespace platform::service {

using ServiceMainFunction = std::function<void()>;
using ControlHandler = std::function<void(std::uint32_t control)>;

enum class StartedBy { Console, Systemd, Launcher };

// How this process was started: by systemd as the main process of its unit (NOTIFY_SOCKET or
// INVOCATION_ID set and systemd as the parent), by the launcher of ServiceClient.h, or otherwise.
StartedBy HowStarted();

// Runs the service and returns once it has stopped (its function returned, or it reported the
// stopped state). Fails with kServiceNotStartedByManager, kServiceAlreadyRunning (another service
// answers on the control socket), or the errno of a failed socket call.
Result<void> StartDispatcher(ServiceMainFunction serviceMain);

class StatusHandle {
public:
    StatusHandle() = default;
    explicit operator bool() const { return id_ != 0; }

private:
    friend class Dispatcher;
    explicit StatusHandle(std::uint32_t id) : id_(id) {}
    std::uint32_t id_ = 0;
};

// Registers the control handler of the running service (from inside the service function). The
// handler is called on the dispatcher's thread, one control at a time.
Result<StatusHandle> RegisterControlHandler(std::wstring_view name, ControlHandler handler);

// Reports the service's status: answered to every query, and sent to systemd (sd_notify) when
// systemd started the service. Reporting kStopped lets StartDispatcher return. EBADF for an empty
// or stale handle.
Result<void> SetServiceStatus(StatusHandle handle, const Status& status);

}  // namespace platform::service
