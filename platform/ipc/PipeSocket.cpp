/*
 * Carries messages between one server and one client over a local sequenced-packet socket whose
 * file lives under the IPC root. PipeSocketPath turns a pipe name into that file's path. The
 * server binds there after making sure no live server holds it, and the client connects to the
 * same path. The server never blocks: Send and Connect pull a trusted client from the backlog when
 * asked, keep at most one, and drop it once it has closed. The client's Read polls its socket and
 * an optional wake descriptor, then takes one whole packet.
 */
#include "platform/ipc/PipeSocket.h"

#include "base/Exception.h"
#include "base/Strings.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace platform::ipc {

namespace {

// Copies the path's bytes together with their terminating NUL; a path that leaves no room for that
// NUL in sun_path is refused with ENAMETOOLONG rather than cut short.
sockaddr_un SocketAddress(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof(address.sun_path)) throw Exception(static_cast<std::uint32_t>(ENAMETOOLONG), TV_HERE);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// Probes with a throwaway non-blocking connect that is closed on return: success, or a connect
// still pending (EAGAIN, EINPROGRESS), means a server listens; any other error, such as
// ECONNREFUSED from a leftover socket file or ENOENT from none, gives false.
bool ServerIsListening(const sockaddr_un& address) {
    const UniqueFd probe(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!probe.Valid()) TV_THROW_ERRNO();
    if (::connect(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return true;
    return errno == EAGAIN || errno == EINPROGRESS;
}

}  // namespace

// Keeps only what follows the last backslash and turns each character other than an ASCII letter,
// digit, '-' or '_' into '_', so the result is one file name; "\\.\pipe\my.pipe" becomes
// "my_pipe.sock". Different names can therefore map to the same file.
std::filesystem::path PipeSocketPath(std::wstring_view pipeName) {
    const auto slash = pipeName.rfind(L'\\');
    const std::wstring_view last = slash == std::wstring_view::npos ? pipeName : pipeName.substr(slash + 1);
    std::string file;
    for (wchar_t c : last) {
        const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                           c == L'-' || c == L'_';
        file += plain ? static_cast<char>(c) : '_';
    }
    return IpcRoot() / (file + ".sock");
}

PipeServer::PipeServer(const std::filesystem::path& socketPath) : path_(socketPath) {
    const sockaddr_un address = SocketAddress(path_);
    listener_.Reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener_.Valid()) TV_THROW_ERRNO();
    // A socket file left by a server that ended without removing it is replaced; a live server's
    // socket is not taken over.
    if (ServerIsListening(address)) throw Exception(static_cast<std::uint32_t>(EADDRINUSE), TV_HERE);
    // Runs only after the probe found no listener; a file that is already missing is no error.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) TV_THROW_ERRNO();
    if (::bind(listener_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) TV_THROW_ERRNO();
    // Reachable for the group; the peer's credentials are checked on every connection.
    ShareWithGroup(path_, 0660);
    // Up to 4 connections wait in the backlog until AcceptWaitingClient takes them.
    if (::listen(listener_.Get(), 4) != 0) TV_THROW_ERRNO();
}

// Both sockets are closed before the file is removed, so a later probe on this path finds no
// listener.
PipeServer::~PipeServer() {
    client_.Reset();
    listener_.Reset();
    ::unlink(path_.c_str());
}

// Loops until a client is held or the backlog is empty; true also when a client was already held
// on entry. Interrupted and aborted accepts are retried.
bool PipeServer::AcceptWaitingClient() {
    while (!client_.Valid()) {
        UniqueFd candidate(::accept4(listener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!candidate.Valid()) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
            if (errno == EINTR || errno == ECONNABORTED) continue;
            TV_THROW_ERRNO();
        }
        if (PeerIsTrusted(candidate.Get())) client_ = std::move(candidate);
        // An untrusted peer is closed here and the next one in the backlog is tried.
    }
    return true;
}

// Never waits: the poll has a zero timeout. Hang-up or error flags mean gone; otherwise the client
// counts as gone only on end of file or on a recv error other than would-block. The peek leaves
// any byte in the socket.
bool PipeServer::ClientHasGone() const {
    pollfd entry{client_.Get(), POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0) return false;
    if (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
    // The client writes nothing; readable data or end of file both mean it has finished.
    char byte;
    const ssize_t got = ::recv(client_.Get(), &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// The message goes as one packet; MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE.
// Would-block means the client's buffer is full, and this message is dropped, not queued.
PipeServer::SendResult PipeServer::Send(const void* data, std::size_t size) {
    if (!client_.Valid() && !AcceptWaitingClient()) return SendResult::NoClient;
    for (;;) {
        if (::send(client_.Get(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) return SendResult::Sent;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return SendResult::ClientBusy;
        if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) {
            // Releasing the client lets the next Send or Connect accept another one.
            client_.Reset();
            return SendResult::ClientGone;
        }
        TV_THROW_ERRNO();
    }
}

// Replaces a client that has closed with one from the backlog; accept errors other than
// would-block throw from AcceptWaitingClient.
void PipeServer::Connect() {
    if (client_.Valid() && ClientHasGone()) client_.Reset();
    AcceptWaitingClient();
}

PipeConnection::PipeConnection(const std::filesystem::path& socketPath) {
    const sockaddr_un address = SocketAddress(socketPath);
    // Unlike the server's sockets, this one blocks, so connect waits as needed; only EINTR is
    // retried.
    fd_.Reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd_.Valid()) TV_THROW_ERRNO();
    while (::connect(fd_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        if (errno != EINTR) TV_THROW_ERRNO();
    }
}

PipeConnection::ReadStatus PipeConnection::Read(std::string& message, int timeoutMs, int wakeFd) {
    pollfd entries[2] = {{fd_.Get(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        // A negative timeout becomes -1, poll's unbounded wait; the wake descriptor joins the poll
        // only when it is non-negative.
        const int ready = ::poll(entries, wakeFd >= 0 ? 2 : 1, timeoutMs < 0 ? -1 : timeoutMs);
        if (ready == 0) return ReadStatus::TimedOut;
        if (ready > 0) break;
        if (errno != EINTR) TV_THROW_ERRNO();
    }
    // A wake wins over a message that arrived at the same moment; the message stays for the next
    // Read.
    if (wakeFd >= 0 && (entries[1].revents & POLLIN)) return ReadStatus::Woken;
    // On a sequenced-packet socket, a message longer than these 4096 bytes is cut to that size and
    // the rest of the packet is discarded.
    message.assign(4096, '\0');
    for (;;) {
        const ssize_t got = ::recv(fd_.Get(), message.data(), message.size(), MSG_DONTWAIT);
        if (got > 0) {
            message.resize(static_cast<std::size_t>(got));
            return ReadStatus::Message;
        }
        // Zero bytes means end of file: the server has closed its end.
        if (got == 0) return ReadStatus::Closed;
        if (errno == EINTR) continue;
        // Poll reported readiness but no packet was there; this is reported as a timeout.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadStatus::TimedOut;
        if (errno == ECONNRESET) return ReadStatus::Closed;
        TV_THROW_ERRNO();
    }
}

}  // namespace platform::ipc
