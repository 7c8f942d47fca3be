/*
 * Starts programs with posix_spawn and follows each one through a pidfd. Wait polls that
 * descriptor and reaps the child with waitid. A ChildProcess destroyed before its child ended
 * hands the pidfd to a process-wide Reaper. The Reaper's one thread polls every adopted pidfd,
 * plus a wake signal that announces new ones, and reaps each child whose descriptor becomes
 * readable.
 */
#include "platform/process/ChildProcess.h"

#include "base/Exception.h"
#include "platform/ipc/WakeSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>

// Passed to the spawn calls, so the child gets this process's environment.
extern char** environ;

namespace platform::process {
namespace {

// Reaps children whose owners stopped waiting for them. One thread, started on first use, sleeps in
// poll() on their pidfds and on a wake signal that announces new ones.
class Reaper {
public:
    // Built on first use and destroyed at program exit, which stops and joins its thread.
    static Reaper& Instance() {
        static Reaper reaper;
        return reaper;
    }

    // The thread takes the pidfd on its next pass. Wake runs after the lock is released so that
    // pass starts at once.
    void Adopt(fs::UniqueFd pidfd) {
        {
            const std::lock_guard guard(lock_);
            pending_.push_back(std::move(pidfd));
            StartLocked();
        }
        Wake();
    }

    // Pidfds not yet taken by the thread plus those it is watching.
    std::size_t Count() {
        const std::lock_guard guard(lock_);
        return pending_.size() + watched_;
    }

    // Without a wake signal, the thread notices stopping_ after its one-second poll timeout.
    ~Reaper() {
        {
            const std::lock_guard guard(lock_);
            stopping_ = true;
        }
        Wake();
        if (thread_.joinable()) thread_.join();
    }

private:
    Reaper() {
        try {
            wake_ = std::make_unique<ipc::WakeSignal>();
        } catch (const Exception&) {
            // Without a wake signal the thread looks again every second.
        }
    }

    void Wake() {
        if (wake_) wake_->Signal();
    }

    void StartLocked() {
        if (thread_.joinable()) return;
        // The thread takes no signals: they belong to the program's own threads.
        sigset_t all, previous;
        sigfillset(&all);
        // A new thread inherits the creating thread's mask, so every signal is blocked only while
        // the thread is created, then the old mask is restored.
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        thread_ = std::thread([this] { Run(); });
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    void Run() {
        // Children still running at the end of the program are left to the system.
        std::vector<fs::UniqueFd> children;
        for (;;) {
            {
                const std::lock_guard guard(lock_);
                if (stopping_) break;
                for (auto& child : pending_) children.push_back(std::move(child));
                pending_.clear();
                watched_ = children.size();
            }
            // Entry 0 is the wake descriptor. A negative descriptor is ignored by poll, so without
            // a wake signal only the one-second timeout ends the wait.
            std::vector<pollfd> polled{{wake_ ? wake_->Descriptor() : -1, POLLIN, 0}};
            for (const auto& child : children) polled.push_back({child.Get(), POLLIN, 0});
            // A poll failure other than an interrupted call ends the thread.
            if (poll(polled.data(), polled.size(), wake_ ? -1 : 1000) < 0 && errno != EINTR) break;
            // Cleared so that the next poll blocks again until the next Adopt.
            if (polled[0].revents & POLLIN) wake_->Clear();
            std::vector<fs::UniqueFd> stillRunning;
            for (std::size_t i = 1; i < polled.size(); ++i) {
                // A pidfd becomes readable when its child ends. waitid reaps that child, and its
                // entry is not carried into the next pass.
                if (polled[i].revents != 0) {
                    siginfo_t info{};
                    waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(polled[i].fd), &info, WEXITED);
                } else {
                    // polled is one longer than children because of the wake entry, hence i - 1.
                    stillRunning.push_back(std::move(children[i - 1]));
                }
            }
            children.swap(stillRunning);
            const std::lock_guard guard(lock_);
            watched_ = children.size();
        }
    }

    std::mutex lock_;
    std::vector<fs::UniqueFd> pending_;
    std::size_t watched_ = 0;
    bool stopping_ = false;
    std::unique_ptr<ipc::WakeSignal> wake_;
    std::thread thread_;
};

struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

// The C library's header of this call lacks C linkage in this Debian release; the system call is
// made directly.
fs::UniqueFd PidfdOpen(pid_t pid) { return fs::UniqueFd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))); }

// A program that cannot be started fails whatever it was to work on: the environment's failure.
[[noreturn]] void ThrowCannotStart(int code, std::uint32_t line, std::wstring_view file) {
    throw Exception(static_cast<std::uint32_t>(code), line, file).SetKind(FailureKind::Environment);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& errorFile) {
    // The pointers point into `program` and `arguments`, which outlive the spawn call. The array
    // ends with the required null.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    FileActions files;
    int error = posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (error == 0 && !errorFile.empty()) {
        // Without O_CREAT the error file must already exist. O_NOFOLLOW refuses a symbolic link in
        // its last component.
        error = posix_spawn_file_actions_addopen(&files.actions, STDERR_FILENO, errorFile.c_str(),
                                                 O_WRONLY | O_TRUNC | O_NOFOLLOW, 0);
    }
    // Every descriptor above standard error is closed in the child, including ones this process
    // did not mark close-on-exec.
    if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&files.actions, STDERR_FILENO + 1);
    if (error != 0) ThrowCannotStart(error, TV_HERE);

    SpawnAttributes spawn;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&spawn.attributes, &none);
    posix_spawnattr_setsigdefault(&spawn.attributes, &all);
    // The mask and default dispositions above take effect only with these flags.
    posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // "lp" is searched in PATH, while "./lp" or "/usr/bin/lp" is run as given.
    const bool searchPath = program.find('/') == std::string::npos;
    error = searchPath ? posix_spawnp(&pid_, program.c_str(), &files.actions, &spawn.attributes, argv.data(), environ)
                       : posix_spawn(&pid_, program.c_str(), &files.actions, &spawn.attributes, argv.data(), environ);
    if (error != 0) ThrowCannotStart(error, TV_HERE);

    // If no pidfd can be had, the child is killed and reaped at once, so no untracked process
    // remains, and the pidfd error is thrown.
    pidfd_ = PidfdOpen(pid_);
    if (!pidfd_) {
        const int openError = errno;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        ThrowCannotStart(openError, TV_HERE);
    }
    // pidfd_open descriptors are close-on-exec already.
}

ChildProcess::~ChildProcess() {
    // A child already reaped, or one without a pidfd, needs no reaper.
    if (!pidfd_ || ended_) return;
    try {
        Reaper::Instance().Adopt(std::move(pidfd_));
    } catch (...) {
        // Cannot happen in practice; the child is then left to the system.
    }
}

bool ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (ended_) return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int wait = -1;
        // A negative timeout leaves wait at -1, so poll waits without limit. Otherwise the time
        // left is clamped to fit an int: a 500 ms timeout with 200 ms spent polls for 300.
        if (timeout.count() >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = left.count() > 0 ? static_cast<int>(std::min<long long>(left.count(), 1 << 30)) : 0;
        }
        pollfd polled{pidfd_.Get(), POLLIN, 0};
        const int ready = poll(&polled, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) TV_THROW_ERRNO();
        // With a zero timeout, poll returns 0 at once and the deadline has already passed, so Wait
        // answers false without blocking.
        if (ready == 0) {
            if (timeout.count() >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
            continue;
        }
        siginfo_t info{};
        // Reaps the child. pidfd_ stays open, and ended_ keeps the destructor from adopting it.
        if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_.Get()), &info, WEXITED) != 0) {
            if (errno == EINTR) continue;
            TV_THROW_ERRNO();
        }
        ended_ = true;
        if (info.si_code == CLD_EXITED) {
            exitCode_ = info.si_status;
        } else {
            termSignal_ = info.si_status;
            // A child ended by SIGKILL (9) gets exit code 137 and term signal 9.
            exitCode_ = 128 + info.si_status;
        }
        return true;
    }
}

std::size_t AbandonedChildren() { return Reaper::Instance().Count(); }

}  // namespace platform::process
