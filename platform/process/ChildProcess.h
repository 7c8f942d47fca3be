#pragma once
#include "platform/fs/UniqueFd.h"

#include <chrono>
#include <string>
#include <vector>

namespace platform::process {

// One started program. It is started from an argument vector, never through a shell: no argument
// can add another. Its standard input is /dev/null, its standard output and error are the caller's,
// every other descriptor is closed in it, and signal mask and dispositions are reset.
class ChildProcess {
public:
    // `program` is a path, or a bare name looked up in PATH. argv[0] is `program`, followed by
    // `arguments`. A non-empty `errorFile` (an existing regular file, emptied first) takes the
    // child's standard error instead. Throws the system-error Exception, of kind Environment, when
    // the program cannot be started.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& errorFile = {});
    // A child still running is left running; it is reaped in the background when it ends, so it
    // never stays a zombie.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int GetPid() const { return pid_; }

    // Waits at most `timeout` (a negative time-out waits without limit). True when the child has
    // ended; its status is then kept. Throws the system-error Exception when the wait fails.
    bool Wait(std::chrono::milliseconds timeout);
    bool HasEnded() const { return ended_; }
    // After the end: the exit status, or 128 + the signal's number for a child ended by a signal.
    int GetExitCode() const { return exitCode_; }
    // After the end: the signal that ended the child, 0 when it exited.
    int GetTermSignal() const { return termSignal_; }

private:
    int pid_ = -1;
    fs::UniqueFd pidfd_;
    bool ended_ = false;
    int exitCode_ = 0;
    int termSignal_ = 0;
};

// Number of abandoned children not yet reaped (for tests).
std::size_t AbandonedChildren();

}  // namespace platform::process
