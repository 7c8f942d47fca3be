/*
 * Runs a function in a forked child under resource limits and watches it through a pipe. The child
 * writes a status text and progress dots to the write end. The parent polls the read end against
 * two deadlines and kills the child when either one passes. End of file on the pipe means the
 * child has closed it; the parent then reaps the child and decides how it ended from its wait
 * status. Reap waits on every path that kills, so no child is left unreaped.
 */
#include "Isolated.h"

#include "platform/fs/DescriptorIo.h"
#include "platform/fs/UniqueFd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tavrelpdf {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// These flags say whether the build uses AddressSanitizer; they are checked with both the GCC and
// the Clang feature tests.
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

// Address space allowed to the reader; a hostile document that asks for more fails in the child.
constexpr rlim_t AddressSpaceLimit = rlim_t{4} << 30;
// Largest file the child may write (the rendered job).
constexpr rlim_t FileSizeLimit = rlim_t{1} << 30;

void LimitChild(const IsolationLimits& limits) {
    // The child is killed once the parent dies, so a stuck reader does not outlive it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // CPU seconds are the whole-run limit rounded down plus one. For a total of 30000 ms, the soft
    // limit is 31 s, when SIGXCPU is sent, and the hard limit is 32 s, when SIGKILL is sent.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limits.total).count() + 1;
    const rlimit cpu{static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds + 1)};
    setrlimit(RLIMIT_CPU, &cpu);
    if (!AddressSanitizer) {  // the sanitizer reserves far more address space than it uses
        const rlimit as{AddressSpaceLimit, AddressSpaceLimit};
        setrlimit(RLIMIT_AS, &as);
    }
    const rlimit fsize{FileSizeLimit, FileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &fsize);
    // A crashing reader writes no core file.
    const rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
}

void Reap(pid_t pid, bool kill) {
    if (kill) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    // Waits again if a signal interrupts it, so the child is always reaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

void WriteReport(int fd, const std::string& text) {
    // A report that cannot be written leaves the parent with the child's exit alone.
    [[maybe_unused]] const auto written = platform::fs::WriteAll(fd, text.data(), text.size());
}

IsolatedResult RunIsolated(const std::function<int(int report)>& work, const IsolationLimits& limits) {
    IsolatedResult result;
    int ends[2];
    // O_CLOEXEC keeps the pipe out of any program that the work may start.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return result;
    }
    platform::fs::UniqueFd readEnd{ends[0]};
    platform::fs::UniqueFd writeEnd{ends[1]};

    const pid_t pid = fork();
    if (pid < 0) {
        return result;
    }
    if (pid == 0) {
        // The child writes only, so it closes its copy of the read end.
        readEnd.Reset();
        LimitChild(limits);
        const int code = work(writeEnd.Get());
        _exit(code);  // no destructors or exit handlers of the parent's state run in the child
    }
    // The parent closes its copy of the write end. Otherwise, read would never see end of file
    // after the child exits.
    writeEnd.Reset();

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastReport = start;
    char buffer[4096];
    for (;;) {
        const auto now = Clock::now();
        // The deadline is the earlier of the whole-run limit and the last report plus the per-step
        // limit. With perStep 5 s and total 60 s, a child that is silent for 5 s is killed even
        // early in the run.
        const auto deadline = std::min(start + limits.total, lastReport + limits.perStep);
        if (now >= deadline) {
            Reap(pid, true);
            result.end = IsolatedResult::End::TimedOut;
            return result;
        }
        pollfd p{readEnd.Get(), POLLIN, 0};
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // The wait is at least 1 ms, so a deadline less than a millisecond away does not turn into
        // a busy loop with a zero timeout.
        const int ready = poll(&p, 1, static_cast<int>(std::max<long long>(1, wait)));
        if (ready < 0 && errno != EINTR) {
            Reap(pid, true);
            result.end = IsolatedResult::End::Crashed;
            return result;
        }
        // A timeout or an interrupted poll goes round the loop again, where the deadline is
        // checked.
        if (ready <= 0) {
            continue;
        }
        const ssize_t n = read(readEnd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;  // the child closed its end: it has ended
        }
        // Any bytes, progress dots or status text, restart the per-step timer.
        lastReport = Clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '.') {
                result.report += buffer[i];
            }
        }
        if (result.report.size() > 4096) {  // a report is one short line
            Reap(pid, true);
            result.end = IsolatedResult::End::Crashed;
            return result;
        }
    }

    // After end of file, a wait for the exit status that fails for any reason other than EINTR is
    // reported as a crash.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.end = IsolatedResult::End::Crashed;
            return result;
        }
    }
    // Any normal exit counts as finished, whatever its code; the report says whether the work
    // succeeded.
    result.end = WIFEXITED(status) ? IsolatedResult::End::Finished : IsolatedResult::End::Crashed;
    // SIGXCPU comes from the CPU limit and SIGKILL from its hard limit, so both are reported as a
    // time-out.
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) {
        result.end = IsolatedResult::End::TimedOut;
    }
    return result;
}

}  // namespace tavrelpdf
