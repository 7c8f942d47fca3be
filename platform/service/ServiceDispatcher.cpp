/*
 * Runs a process as a service on behalf of systemd or the launcher. Run claims the single active
 * slot, Open binds the control socket, and Serve starts the service function on a worker thread
 * while the calling thread polls three descriptors: a wake signal, SIGTERM and the listener. Each
 * accepted connection carries one request, which is answered from status_ or passed to the
 * registered handler through Deliver. Register and Report reach the running dispatcher only
 * through active_ under activeMutex_, and each change they make wakes the loop so it rereads the
 * shared state. The loop ends once the service reports kStopped or its function returns, and then
 * the socket file is removed.
 */
#include "platform/service/ServiceDispatcher.h"

#include "base/Exception.h"
#include "base/SystemErrorText.h"
#include "platform/ipc/IpcRoot.h"
#include "platform/ipc/WakeSignal.h"
#include "platform/service/ControlChannel.h"
#include "platform/service/TerminationSignal.h"

#include <systemd/sd-daemon.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform::service {

namespace {

using ipc::UniqueFd;

// READY=1 goes only with kRunning and STOPPING=1 only with kStopPending, so systemd counts the
// service as started only once it reports running. Unknown states give nullptr, which Notify
// skips.
const char* SystemdNotice(std::uint32_t state) {
    switch (state) {
    case kStartPending: return "STATUS=Starting";
    case kRunning: return "READY=1\nSTATUS=Running";
    case kPausePending: return "STATUS=Pausing";
    case kPaused: return "STATUS=Paused";
    case kContinuePending: return "STATUS=Continuing";
    case kStopPending: return "STOPPING=1\nSTATUS=Stopping";
    case kStopped: return "STATUS=Stopped";
    default: return nullptr;
    }
}

}  // namespace

// The launcher variable, when set to exactly "1", wins over anything systemd put in the
// environment.
StartedBy HowStarted() {
    if (const char* launcher = std::getenv(channel::kLauncherVariable); launcher && std::strcmp(launcher, "1") == 0)
        return StartedBy::Launcher;
    // Both variables are inherited by everything a unit starts; only the unit's main process has
    // systemd itself as its parent.
    const bool underUnit = std::getenv("NOTIFY_SOCKET") || std::getenv("INVOCATION_ID");
    // sd_booted() returns 0 or a negative error when systemd did not boot the machine; both cases
    // fall through to Console.
    if (underUnit && ::getppid() == 1 && sd_booted() > 0) return StartedBy::Systemd;
    return StartedBy::Console;
}

// At most one instance exists at a time and it lives on Run's stack; the static members let the
// free functions reach it.
class Dispatcher {
public:
    static Result<void> Run(ServiceMainFunction serviceMain);
    static Result<StatusHandle> Register(ControlHandler handler);
    static Result<void> Report(StatusHandle handle, const Status& status);

private:
    explicit Dispatcher(StartedBy mode) : mode_(mode) {}
    Result<void> Open();
    void Serve(ServiceMainFunction serviceMain);
    void Wake();
    void ServeConnection();
    std::uint32_t Answer(std::uint32_t control, int fd, Status& status);
    void Deliver(std::uint32_t control);
    void Notify(std::uint32_t state) const;
    void RemoveSocket();

    static std::mutex activeMutex_;
    static Dispatcher* active_;
    // Raised once per Run, so the first id is 1 and the default handle (id 0) never matches. A
    // handle from an earlier Run in the same process fails in Report with EBADF.
    static std::uint32_t generation_;

    const StartedBy mode_;
    std::uint32_t id_ = 0;
    UniqueFd listener_;
    ipc::WakeSignal wake_;
    std::unique_ptr<TerminationSignal> termination_;
    std::filesystem::path socketPath_;
    // 0 when stat failed after bind; RemoveSocket then leaves the file in place.
    ino_t socketInode_ = 0;

    // Guards handler_, status_, stopped_ and mainDone_, which are shared by the loop, the worker
    // thread and the callers of Register and Report.
    std::mutex mutex_;
    ControlHandler handler_;
    // Starting with no controls accepted: until the service reports a mask, only queries and
    // interrogate succeed, and stop, pause, continue and shutdown get kServiceControlNotAccepted.
    Status status_{kServiceOwnProcess, kStartPending, 0, 0, 0, 0, 0};
    // Once set, Deliver drops every control, Report fails with EBADF, and the loop exits on its
    // next pass.
    bool stopped_ = false;
    bool mainDone_ = false;
};

std::mutex Dispatcher::activeMutex_;
Dispatcher* Dispatcher::active_ = nullptr;
std::uint32_t Dispatcher::generation_ = 0;

// Returns Open's result, so success says the socket was opened and served, not how the service
// ended.
Result<void> Dispatcher::Run(ServiceMainFunction serviceMain) {
    const StartedBy mode = HowStarted();
    if (mode == StartedBy::Console) return SystemError(errors::kServiceNotStartedByManager);
    // The programs the service starts are not services.
    if (mode == StartedBy::Launcher) ::unsetenv(channel::kLauncherVariable);

    Dispatcher dispatcher(mode);
    {
        std::lock_guard lock(activeMutex_);
        if (active_) return SystemError(errors::kServiceAlreadyRunning);
        active_ = &dispatcher;
        // The id is set under the same lock as active_, so Register never hands out a handle
        // before it exists.
        dispatcher.id_ = ++generation_;
    }
    auto opened = dispatcher.Open();
    if (opened) dispatcher.Serve(std::move(serviceMain));
    // active_ is cleared before the dispatcher leaves scope; Register and Report hold activeMutex_
    // for their whole call, so they never touch a destroyed object.
    std::lock_guard lock(activeMutex_);
    active_ = nullptr;
    return opened;
}

Result<void> Dispatcher::Open() {
    try {
        // Made before the socket, so a SIGTERM during setup is caught as a wake-up that Serve
        // later sees, rather than ending the process.
        termination_ = std::make_unique<TerminationSignal>();
    } catch (const Exception& error) {
        return SystemError(error.GetCode());
    }

    try {
        socketPath_ = ipc::IpcRoot() / channel::SocketPath().filename();
    } catch (...) {
        // When errno is 0 the failure gets EACCES, so it never carries code 0.
        return SystemError(static_cast<std::uint32_t>(errno ? errno : EACCES));
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The test is >= because sun_path must keep the zero that address{} left after the copied
    // bytes. With Linux's 108-byte sun_path, paths of up to 107 bytes pass.
    if (socketPath_.native().size() >= sizeof address.sun_path) return SystemError(ENAMETOOLONG);
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.native().size());

    // SEQPACKET keeps each request and each reply one message. Because the listener is
    // non-blocking, an accept after a peer has gone returns at once instead of blocking the loop.
    listener_.Reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener_.Valid()) return SystemError(static_cast<std::uint32_t>(errno));
    auto bind = [&] { return ::bind(listener_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address); };
    if (bind() != 0) {
        if (errno != EADDRINUSE) return SystemError(static_cast<std::uint32_t>(errno));
        // A socket left by a service that died answers nobody; a live one answers queries.
        const auto answer = channel::Exchange(channel::kQuery, 2000);
        // Any answer, or any error other than kServiceNotRunning (a timeout, for one), counts as a
        // live service. Only kServiceNotRunning lets the old name be unlinked and bound again.
        if (answer || answer.GetError().code != errors::kServiceNotRunning) {
            return SystemError(errors::kServiceAlreadyRunning);
        }
        ::unlink(socketPath_.c_str());
        if (bind() != 0) return SystemError(static_cast<std::uint32_t>(errno));
    }
    struct stat info{};
    // Recorded right after bind so that RemoveSocket can tell this file from one a later service
    // binds under the same name.
    if (::stat(socketPath_.c_str(), &info) == 0) socketInode_ = info.st_ino;
    // Anyone who can reach the folder may ask for the status; controls are checked per peer.
    ::chmod(socketPath_.c_str(), 0666);
    if (::listen(listener_.Get(), 16) != 0) {
        const auto error = static_cast<std::uint32_t>(errno);
        // Unlinks the file just bound (its inode is already recorded) and closes the listener, so
        // a failed Open leaves nothing behind.
        RemoveSocket();
        return SystemError(error);
    }
    return {};
}

void Dispatcher::Serve(ServiceMainFunction serviceMain) {
    Notify(kStartPending);
    // Apart from the wake signal, the worker shares only the mutex_-guarded mainDone_ with this
    // loop.
    std::thread worker([this, serviceMain = std::move(serviceMain)] {
        try {
            serviceMain();
        } catch (...) {
            // The service function reports its own errors; nothing may leave the thread.
        }
        {
            std::lock_guard lock(mutex_);
            mainDone_ = true;
        }
        // Sent after mainDone_ is set, so a loop blocked in poll wakes and sees it.
        Wake();
    });

    bool stopRequested = false;
    for (;;) {
        bool listening;
        bool stopAccepted;
        {
            std::lock_guard lock(mutex_);
            // When the service has reported kStopped while its function still runs, the join below
            // waits for the function to return.
            if (stopped_ || mainDone_) break;
            // The handler and the accept mask are read together under the lock, so each pass acts
            // on one consistent view.
            listening = static_cast<bool>(handler_);
            stopAccepted = listening && (status_.controlsAccepted & kAcceptStop) != 0;
        }
        // A termination signal is a stop control, held back until the service takes stops.
        if (stopRequested && stopAccepted) {
            // Example: SIGTERM arrives while the service is starting with mask 0, so stopRequested
            // stays set. When the service reports running with kAcceptStop, Report wakes the loop
            // and this pass delivers exactly one stop.
            stopRequested = false;
            Deliver(kControlStop);
            continue;
        }
        // Controls wait in the socket's backlog until the service has registered its handler.
        pollfd entries[3] = {{wake_.Descriptor(), POLLIN, 0},
                             {termination_->Wake().Descriptor(), POLLIN, 0},
                             {listening ? listener_.Get() : -1, POLLIN, 0}};
        // A poll cut short by a signal (EINTR) just loops; the SIGTERM wake-up stays readable for
        // the next poll.
        if (::poll(entries, 3, -1) < 0) continue;
        // Several Wake calls before this Clear merge into one pass, which is enough because every
        // pass rereads all the shared state.
        if (entries[0].revents) wake_.Clear();
        if (entries[1].revents) {
            termination_->Wake().Clear();
            stopRequested = true;
        }
        // Connections are served on this thread, so the handler gets one control at a time and
        // each connection holds the loop for at most the 1 s limits plus the handler.
        if (entries[2].revents) ServeConnection();
    }

    // SIGTERM handling is put back only after the worker has finished.
    worker.join();
    termination_.reset();
    bool reportStopped;
    {
        std::lock_guard lock(mutex_);
        // Notify(kStopped) is sent only when the service did not report it itself (Report already
        // notified); the stored status is forced to stopped either way.
        reportStopped = !stopped_;
        stopped_ = true;
        status_.currentState = kStopped;
        status_.controlsAccepted = 0;
        status_.waitHint = 0;
    }
    if (reportStopped) Notify(kStopped);
    RemoveSocket();
}

void Dispatcher::Wake() { wake_.Signal(); }

void Dispatcher::ServeConnection() {
    // No SOCK_NONBLOCK here, so recv and send block, held to the 1 s limits below. A failed accept
    // just returns to the loop.
    UniqueFd connection(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.Valid()) return;
    // A controller that connects and says nothing must not hold up the service.
    const timeval limit{1, 0};
    ::setsockopt(connection.Get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(connection.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    channel::Request request;
    // A short read, a timeout or a closed peer drops the connection without a reply.
    if (::recv(connection.Get(), &request, sizeof request, 0) != static_cast<ssize_t>(sizeof request)) return;
    if (request.magic != channel::kMagic) return;
    channel::Reply reply;
    reply.error = Answer(request.control, connection.Get(), reply.status);
    ::send(connection.Get(), &reply, sizeof reply, MSG_NOSIGNAL);
}

// Returns 0 or an error code and fills `status` with the state to reply. Queries and interrogate
// skip every check; the trust check comes next, then the stopped state. So an untrusted peer gets
// kServiceAccessDenied even for a stopped service.
std::uint32_t Dispatcher::Answer(std::uint32_t control, int fd, Status& status) {
    auto current = [this] {
        std::lock_guard lock(mutex_);
        return status_;
    };
    status = current();
    if (control == channel::kQuery) return 0;
    if (control == kControlInterrogate) {
        // Interrogate reaches the handler unchecked, so the service can report a fresh status
        // before the status is read again.
        Deliver(control);
        status = current();
        return 0;
    }
    // Root, the service's own user and the members of the group tavrel may change the service's
    // state; everybody else may only ask for the status.
    if (!ipc::PeerIsTrusted(fd)) return errors::kServiceAccessDenied;
    if (status.currentState == kStopped) return errors::kServiceNotRunning;
    std::uint32_t needed = 0;
    switch (control) {
    case kControlStop: needed = kAcceptStop; break;
    case kControlPause:
    case kControlContinue: needed = kAcceptPauseContinue; break;
    case kControlShutdown: needed = kAcceptShutdown; break;
    default: return errors::kServiceControlNotAccepted;
    }
    // Example: with mask kAcceptStop (0x1), pause needs 0x2, and 0x1 & 0x2 = 0, so it is refused.
    // While stopping, every control is refused.
    if ((status.controlsAccepted & needed) == 0 || status.currentState == kStopPending)
        return errors::kServiceControlNotAccepted;
    Deliver(control);
    // Read again after the handler, so the reply carries what the handler reported, such as
    // kStopPending after a stop.
    status = current();
    return 0;
}

// The handler is copied under the lock and called without it, so the handler may call
// SetServiceStatus, which takes mutex_, without deadlocking.
void Dispatcher::Deliver(std::uint32_t control) {
    ControlHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        // A second stop or shutdown while stopping is dropped here too, which covers the SIGTERM
        // path that bypasses Answer.
        if ((control == kControlStop || control == kControlShutdown) && status_.currentState == kStopPending) return;
        handler = handler_;
    }
    if (!handler) return;
    try {
        handler(control);
    } catch (...) {
        // A handler's failure is its own business; the dispatcher goes on serving.
    }
}

void Dispatcher::Notify(std::uint32_t state) const {
    if (mode_ != StartedBy::Systemd) return;
    if (const char* notice = SystemdNotice(state)) sd_notify(0, notice);
}

void Dispatcher::RemoveSocket() {
    // Only our own socket: a successor may already have bound the name.
    struct stat info{};
    // The file is unlinked only when its inode still matches the one recorded at bind.
    if (socketInode_ != 0 && ::stat(socketPath_.c_str(), &info) == 0 && info.st_ino == socketInode_)
        ::unlink(socketPath_.c_str());
    // The listener is closed even when the file is left in place.
    listener_.Reset();
}

// activeMutex_ is held throughout, so Run cannot clear active_ mid-call. A second call replaces
// the handler, and the Wake lets the loop start polling the listener.
Result<StatusHandle> Dispatcher::Register(ControlHandler handler) {
    std::lock_guard activeLock(activeMutex_);
    if (!active_) return SystemError(errors::kServiceNotStartedByManager);
    {
        std::lock_guard lock(active_->mutex_);
        active_->handler_ = std::move(handler);
    }
    active_->Wake();
    return StatusHandle(active_->id_);
}

// Reporting kStopped sets stopped_: later reports fail with EBADF and the loop ends on its next
// pass.
Result<void> Dispatcher::Report(StatusHandle handle, const Status& status) {
    std::lock_guard activeLock(activeMutex_);
    if (!active_ || handle.id_ != active_->id_) return SystemError(EBADF);
    {
        std::lock_guard lock(active_->mutex_);
        if (active_->stopped_) return SystemError(EBADF);
        active_->status_ = status;
        if (status.currentState == kStopped) active_->stopped_ = true;
    }
    active_->Notify(status.currentState);
    active_->Wake();
    return {};
}

Result<void> StartDispatcher(ServiceMainFunction serviceMain) { return Dispatcher::Run(std::move(serviceMain)); }

// The name is not used: a process has at most one active dispatcher.
Result<StatusHandle> RegisterControlHandler(std::wstring_view, ControlHandler handler) {
    return Dispatcher::Register(std::move(handler));
}

Result<void> SetServiceStatus(StatusHandle handle, const Status& status) { return Dispatcher::Report(handle, status); }

}  // namespace platform::service
