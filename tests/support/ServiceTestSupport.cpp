/*
 * Helpers for tests of the service and its programs. Child starts a program with posix_spawn,
 * sends its output and errors to files named child-N in a folder, and reaps it by polling waitpid
 * with WNOHANG; reaped_ records that the pid was waited on, so later calls neither wait nor signal
 * it again. The free functions poll files, the service log and an event until a condition holds or
 * a deadline passes, find the service's pid through its control socket, and set sanitizer options
 * in the environment that started children inherit.
 */
#include "support/ServiceTestSupport.h"

#include "common/Event.h"
#include "platform/fs/FileAccess.h"
#include "platform/fs/FileReplacement.h"
#include "platform/ipc/EventObject.h"
#include "platform/paths/Root.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The child gets this process's environment, so settings made with setenv beforehand reach it.
extern char** environ;

namespace servicetest {

Child::Child(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& outputFolder, const std::filesystem::path& input) {
    // The counter is shared by every Child in the process, so files in one folder do not clash:
    // the first child writes child-1.out and child-1.err.
    static int serial = 0;
    const std::string stem = "child-" + std::to_string(++serial);
    out_ = outputFolder / (stem + ".out");
    err_ = outputFolder / (stem + ".err");
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and error files are created or truncated, readable and writable by the owner only.
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv[0] is used as the path with no PATH search, and posix_spawn returns its error instead
    // of setting errno.
    const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(error));
}

Child::~Child() {
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
        int status;
        ::waitpid(pid_, &status, 0);
    }
}

std::optional<int> Child::WaitForExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (!reaped_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            // A process killed by SIGKILL (9) gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // Once reaped, later calls return nothing without waiting.
        if (reaped_ || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

void Child::Terminate() {
    if (reaped_) return;
    ::kill(pid_, SIGTERM);
    // SIGTERM gets 10 s to work before SIGKILL, which gets 10 s more.
    if (!WaitForExit(10s)) {
        ::kill(pid_, SIGKILL);
        WaitForExit(10s);
    }
}

bool Child::Running() {
    if (reaped_) return false;
    int status;
    // A reap here discards the exit status: WaitForExit returns nothing afterwards.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return false;
    }
    return true;
}

std::string Child::Output() const { return ReadFile(out_); }
std::string Child::Errors() const { return ReadFile(err_); }

// The waits read a growing log every few milliseconds: in one read, not a character at a time.
std::string ReadFile(const std::filesystem::path& path) {
    auto bytes = platform::fs::ReadWholeFile(path);
    // A file that is missing or cannot be read gives an empty string.
    return bytes ? std::move(*bytes) : std::string();
}

std::size_t CountIn(const std::filesystem::path& path, const std::string& text) {
    const std::string content = ReadFile(path);
    std::size_t count = 0;
    // The search resumes after each match, so matches do not overlap.
    for (auto at = content.find(text); at != std::string::npos; at = content.find(text, at + text.size())) ++count;
    return count;
}

bool WaitForText(const std::filesystem::path& path, const std::string& text, std::chrono::milliseconds limit,
                 std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The whole file is reread every 20 ms.
    while (CountIn(path, text) < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool WaitForWaiters(const Event& event, std::size_t count, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The waiter count is polled every millisecond.
    while (event.GetHandle()->Waiters() < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::filesystem::path LogPath() { return platform::paths::UnderRoot("/var/lib/Tavrel") / "log.txt"; }

std::vector<std::string> LogTexts() {
    std::ifstream in(LogPath(), std::ios::binary);
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "<build> <date> <time> <text>"
        std::size_t at = 0;
        // Each step moves past the next space, so three steps skip the stamps: "b7 d t hello
        // world" gives "hello world".
        for (int field = 0; field < 3 && at != std::string::npos; ++field) at = line.find(' ', at) + 1;
        texts.push_back(line.substr(at));
    }
    return texts;
}

std::optional<pid_t> ServicePid() {
    const auto path = platform::paths::UnderRoot("/run/tavrel") / "service-control";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of the buffer, and the zeroed address keeps the path
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    std::optional<pid_t> pid;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        ucred peer{};
        socklen_t size = sizeof peer;
        // SO_PEERCRED gives the credentials of the process that made the listening socket, not
        // those of whoever connected to it.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) pid = peer.pid;
    }
    ::close(fd);
    return pid;
}

void AllowOwnFaultHandlers() {
    std::string options;
    if (const char* current = std::getenv("ASAN_OPTIONS")) options = current;
    // A caller's own handle_segv choice is kept; otherwise the options go after any given already.
    if (options.find("handle_segv") == std::string::npos) {
        if (!options.empty()) options += ':';
        options += "allow_user_segv_handler=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
}

void ForgiveFontconfigLeakInChildren() {
    const auto suppressions = std::filesystem::temp_directory_path() / "tavrel-fontconfig-library.supp";
    // Test programs run side by side and share the file: it is replaced whole, so a child starting
    // meanwhile never reads it truncated (and reports the leak). Children of other users read it too.
    platform::fs::FileReplacement::Options options;
    // The temporary file's name carries a XXXXXX pattern, and permissions 0644 let children of
    // other users read the result; durable is off, since the file matters only while tests run.
    options.temporaryName = ".tavrel-fontconfig-library.supp.XXXXXX";
    options.permissions = 0644;
    options.durable = false;
    // A failed write throws with the error's text; on success LSAN_OPTIONS is replaced whole,
    // dropping any earlier value.
    if (const auto written = platform::fs::ReplaceFileAtomically(suppressions, "leak:libfontconfig.so\n", options);
        !written)
        throw std::runtime_error("cannot write " + suppressions.string() + ": " + written.GetError().text);
    ::setenv("LSAN_OPTIONS", ("print_suppressions=0:suppressions=" + suppressions.string()).c_str(), 1);
}

}  // namespace servicetest
