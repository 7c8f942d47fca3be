#pragma once
#include "base/Result.h"
#include "platform/service/ServiceStatus.h"

#include <cstdint>
#include <filesystem>

// The wire between the service's dispatcher and its controllers: one request and one reply per
// connection over an AF_UNIX SOCK_SEQPACKET socket under the IPC root. Internal to the layer.
namespace platform::service::channel {

inline constexpr std::uint32_t kMagic = 0x54565343;  // "TVSC"
// Not a control of the service: asks the dispatcher for the status without calling the handler.
inline constexpr std::uint32_t kQuery = 0;

struct Request {
    std::uint32_t magic = kMagic;
    std::uint32_t control = kQuery;
};

struct Reply {
    std::uint32_t magic = kMagic;
    std::uint32_t error = 0;
    Status status;
};

// <IPC root>/service-control; the folder is not created here.
std::filesystem::path SocketPath();

// Sends one request and gives the status of the reply, or the reply's error. No service listening
// (no socket, or a socket that nobody answers) is kServiceNotRunning. `processId`, when given,
// receives the id of the process that answered (0 when none did).
Result<Status> Exchange(std::uint32_t control, int timeoutMs = 10'000, std::uint32_t* processId = nullptr);

// Environment variable by which the layer's own launcher tells the service program that the
// service manager started it.
inline constexpr const char* kLauncherVariable = "TAVREL_SERVICE_LAUNCHER";

}  // namespace platform::service::channel
