/*
 * Makes one control exchange with the service: connect to the SEQPACKET socket, send one
 * fixed-size Request, wait up to the timeout, then read one Reply. A missing socket, a refused
 * connection or a closed connection becomes kServiceNotRunning. A reply of the wrong size or magic
 * becomes EPROTO. The reply's own error is passed on as given.
 */
#include "platform/service/ControlChannel.h"

#include "base/SystemErrorText.h"
#include "platform/ipc/IpcRoot.h"
#include "platform/paths/Root.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace platform::service::channel {

std::filesystem::path SocketPath() { return platform::paths::UnderRoot("/run/tavrel") / "service-control"; }

namespace {

// Interrupted polls restart with the full timeout. A timeout sets errno to ETIMEDOUT so that the
// caller's SystemError(errno) reports it.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready > 0) return true;
        if (ready == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR) return false;
    }
}

}  // namespace

Result<Status> Exchange(std::uint32_t control, int timeoutMs, std::uint32_t* processId) {
    // Cleared first, so every failure path leaves 0.
    if (processId != nullptr) *processId = 0;
    const auto path = SocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-filled, and a path that leaves no room for the terminating null is
    // refused.
    if (path.native().size() >= sizeof address.sun_path) return SystemError(ENAMETOOLONG);
    std::memcpy(address.sun_path, path.c_str(), path.native().size());

    fs::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) return SystemError(static_cast<std::uint32_t>(errno));
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        // No socket file, nobody listening, or a path component that is not a folder.
        if (error == ENOENT || error == ECONNREFUSED || error == ENOTDIR) {
            return SystemError(errors::kServiceNotRunning);
        }
        return SystemError(static_cast<std::uint32_t>(error));
    }
    const Request request{kMagic, control};
    // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of SIGPIPE. A short send that set no
    // errno is reported as EPROTO.
    if (::send(fd.Get(), &request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request))
        return SystemError(static_cast<std::uint32_t>(errno ? errno : EPROTO));
    if (!WaitFor(fd.Get(), POLLIN, timeoutMs)) return SystemError(static_cast<std::uint32_t>(errno));
    Reply reply;
    const ssize_t got = ::recv(fd.Get(), &reply, sizeof reply, 0);
    if (got < 0) return SystemError(static_cast<std::uint32_t>(errno));
    // The service closed without answering: it is on its way out.
    if (got == 0) return SystemError(errors::kServiceNotRunning);
    // SEQPACKET keeps message boundaries, so a reply of any other length is a protocol error, not
    // a partial read.
    if (got != static_cast<ssize_t>(sizeof reply) || reply.magic != kMagic) return SystemError(EPROTO);
    if (reply.error != 0) return SystemError(reply.error);
    if (processId != nullptr) {
        // The peer's pid as the kernel recorded it. If it cannot be read, the id stays 0.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0)
            *processId = static_cast<std::uint32_t>(peer.pid);
    }
    return reply.status;
}

}  // namespace platform::service::channel
