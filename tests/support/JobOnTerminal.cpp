/*
 * Runs a program on a new pseudo-terminal as the foreground job of its own session, with a session
 * leader process between the test and the program. The constructor forks the leader, which takes
 * the terminal as its controlling terminal, forks the job into its own foreground process group,
 * and reports over a pipe first the job's pid and then each status waitpid gives for it. The test
 * reads the master side into shown_, types into it, and takes statuses with NextStatus. The
 * destructor kills the job and reaps the leader, which exits at the first status that is not a
 * stop.
 */
#include "support/JobOnTerminal.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace tvtest {

namespace {

// Waits until the descriptor can be read or the limit has passed.
bool Readable(int fd, std::chrono::steady_clock::time_point deadline) {
    // The time left is rounded down to whole milliseconds, so a deadline under 1 ms away counts as
    // passed and poll never gets a timeout of 0 or below (a negative one would block without end).
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, POLLIN, 0};
    // Both a timeout (0) and a poll error (-1, such as EINTR) give false.
    return ::poll(&entry, 1, static_cast<int>(left.count())) > 0;
}

// Only what is safe after a fork in a process with threads runs in the session leader.
[[noreturn]] void LeadSession(int slave, int report, char** argv) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    // Taking the terminal from the background is allowed while SIGTTOU is ignored.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTTOU, &ignore, nullptr);
    const pid_t job = ::fork();
    if (job == 0) {
        // The job takes the terminal before it runs the program, whose first look at the terminal
        // must not stop it as a background job.
        ::setpgid(0, 0);
        ::tcsetpgrp(slave, ::getpid());
        // An ignored SIGTTOU would stay ignored across execv, so the default is put back for the
        // program.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGTTOU, &standard, nullptr);
        // The terminal becomes standard input, output and error; the original descriptor is then
        // closed, since the copies keep it open.
        for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
        ::close(slave);
        ::close(report);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::setpgid(job, job);
    ::close(slave);
    // The pid goes first, as exactly sizeof job bytes, which is what the constructor reads.
    [[maybe_unused]] auto written = ::write(report, &job, sizeof job);
    // WUNTRACED makes stops reported too: after a stop the leader keeps waiting, after an exit or
    // a kill it reports and exits.
    for (;;) {
        int status = 0;
        // Any other return, such as -1 after an interrupt, is retried.
        if (::waitpid(job, &status, WUNTRACED) != job) continue;
        written = ::write(report, &status, sizeof status);
        if (!WIFSTOPPED(status)) ::_exit(0);
    }
}

}  // namespace

// words owns the strings and argv points into them, ending in the null pointer execv needs.
JobOnTerminal::JobOnTerminal(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    int pipeEnds[2];
    // Close-on-exec keeps the pipe and, below, the master out of any program started by exec.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    leader_ = ::fork();
    if (leader_ == 0) {
        ::close(master_);
        ::close(pipeEnds[0]);
        LeadSession(slave, pipeEnds[1], argv.data());
    }
    ::close(slave);
    ::close(pipeEnds[1]);
    // Closing the write end above leaves only the leader's, so a leader that dies before writing
    // gives end of file here and the constructor throws.
    reports_ = pipeEnds[0];
    if (::read(reports_, &job_, sizeof job_) != sizeof job_) throw std::runtime_error("the job did not start");
}

// After SIGKILL the leader's waitpid sees a kill rather than a stop, reports it and exits, so the
// waitpid below returns.
JobOnTerminal::~JobOnTerminal() {
    ::kill(job_, SIGKILL);
    int status = 0;
    ::waitpid(leader_, &status, 0);
    ::close(reports_);
    ::close(master_);
}

// Matches are counted in everything shown so far, including text read by earlier calls: with
// "abab" shown, "ab" and count 2 succeed without a read.
bool JobOnTerminal::WaitForText(const std::string& text, std::chrono::milliseconds limit, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto found = [&] {
        std::size_t seen = 0;
        // The search resumes after each match, so matches never overlap: "aaa" holds "aa" once.
        for (auto at = shown_.find(text); at != std::string::npos; at = shown_.find(text, at + text.size())) ++seen;
        return seen >= count;
    };
    while (!found()) {
        if (!Readable(master_, deadline)) return false;
        char buffer[512];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        // EIO: every end of the terminal's other side is closed.
        if (got <= 0) return found();
        shown_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

void JobOnTerminal::Type(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("cannot type at the terminal");
    }
}

// The master's settings are read, which show the echo flag the program set on its side.
bool JobOnTerminal::Echoing() const {
    termios settings{};
    if (::tcgetattr(master_, &settings) != 0) throw std::runtime_error("tcgetattr failed");
    return (settings.c_lflag & ECHO) != 0;
}

std::optional<int> JobOnTerminal::NextStatus(std::chrono::milliseconds limit) {
    // Once the leader has exited the pipe reads as end of file, so every later call gives nothing
    // at once.
    if (!Readable(reports_, std::chrono::steady_clock::now() + limit)) return std::nullopt;
    int status = 0;
    if (::read(reports_, &status, sizeof status) != sizeof status) return std::nullopt;
    return status;
}

// Only the job's pid is signalled, not its process group.
void JobOnTerminal::Signal(int number) { ::kill(job_, number); }

}  // namespace tvtest
