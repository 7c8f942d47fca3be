#pragma once
#include "base/Result.h"
#include "platform/service/ServiceStatus.h"

#include <cstdint>
#include <filesystem>

// The controller's side of the service manager, for the manager's service control and tavrel-svc.
// Every call hands back its failure: an errno value or a code of base/SystemErrorText.h.
namespace platform::service {

// The service's status. A service that is not running is reported as stopped. `processId`, when
// given, receives the id of the service's process (0 when it is stopped).
Result<Status> QueryServiceStatus(std::uint32_t* processId = nullptr);

// Sends a control (kControlStop, kControlPause, kControlContinue, kControlInterrogate) and returns
// the status the service reported after handling it. Pause, continue and stop need root, the
// service's user or the group tavrel (kServiceAccessDenied otherwise).
Result<Status> ControlService(std::uint32_t control);

// Starts the service: through systemd ("systemctl start tavrel.service") when systemd runs this
// machine and the platform root is "/", otherwise through the layer's own launcher, which starts
// ServiceProgramPath() in a session of its own and returns once it answers on its control socket.
// kServiceAlreadyRunning when it is not stopped.
Result<void> StartService();

// Whether the service can be started here: under systemd its unit exists, otherwise the launcher
// finds the service program.
bool IsInstalled();

// The service program the launcher starts: "tavrel-service" beside the running program, in the
// folder above it (the build tree keeps some programs in sub-folders), or in the sbin folder beside
// it (installed: /usr/bin and /usr/sbin). Empty when there is none.
std::filesystem::path ServiceProgramPath();

}  // namespace platform::service
