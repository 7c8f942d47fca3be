#include "platform/service/ServiceClient.h"

#include "base/Exception.h"
#include "base/SystemErrorText.h"
#include "platform/ipc/IpcRoot.h"
#include "platform/paths/Root.h"
#include "platform/service/ControlChannel.h"
#include "platform/users/ServiceUser.h"

#include <systemd/sd-daemon.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform::service {

namespace {

using namespace std::chrono_literals;

// How long a started service has to answer on its control socket (the status record's wait hint).
constexpr auto kStartLimit = 30s;

bool UseSystemd() { return sd_booted() > 0 && platform::paths::Root() == "/"; }

std::filesystem::path RunningProgramFolder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

// Owner of the spawn attribute objects.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

Result<int> WaitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return SystemError(static_cast<std::uint32_t>(errno));
    }
    return status;
}

Result<void> StartThroughSystemd() {
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> words = {"systemctl", "start", "tavrel.service"};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int error = posix_spawnp(&pid, "systemctl", &setup.actions, &setup.attributes, argv.data(), environ))
        return SystemError(static_cast<std::uint32_t>(error));
    const auto ended = WaitForExit(pid);
    if (!ended) return ended.GetError();
    const int status = *ended;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    // systemctl's exit codes: 4 no right, 5 no such unit.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 4) return SystemError(errors::kServiceAccessDenied);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 5) return SystemError(errors::kServiceNotInstalled);
    return SystemError(errors::kServiceNotStartedByManager);
}

// A session of its own, no terminal, nothing inherited: a service, not a child of a shell.
Result<pid_t> Spawn(const std::string& path, char* const argv[], char* const envp[]) {
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);

    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv, envp))
        return SystemError(static_cast<std::uint32_t>(error));
    return pid;
}

// As Spawn, and the child gives up root before the program runs: supplementary groups, group, then
// user, each checked, with no capability left to regain and none to gain through a set-id program.
// posix_spawn cannot change the user, so this forks; between fork and exec only system calls that are
// safe in a child of a threaded process run. A step that fails sends its errno through a pipe that the
// exec closes, so the caller learns it instead of waiting for a service that never answers.
Result<pid_t> SpawnAsUser(const std::string& path, char* const argv[], char* const envp[],
                          const users::ServiceUser& user) {
    const std::vector<gid_t> groups(user.groups.begin(), user.groups.end());
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return SystemError(static_cast<std::uint32_t>(errno));
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return SystemError(static_cast<std::uint32_t>(error));
    }
    if (pid == 0) {
        const auto fail = [&] {
            const int error = errno ? errno : EPERM;
            if (::write(report[1], &error, sizeof error) < 0) {
                // Nothing more can be told.
            }
            ::_exit(127);
        };
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0) fail();
        for (int fd = 0; fd < 3; ++fd)
            if (::dup2(null, fd) < 0) fail();
        // Everything else closes at the exec; the report pipe stays usable until then.
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) fail();
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &standard, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int capability = 0; capability <= CAP_LAST_CAP; ++capability)
            if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno != EINVAL) fail();
        if (::setgroups(groups.size(), groups.data()) != 0) fail();
        if (::setgid(user.gid) != 0) fail();
        if (::setuid(user.uid) != 0) fail();
        errno = EPERM;
        if (::getuid() != user.uid || ::geteuid() != user.uid || ::getgid() != user.gid || ::getegid() != user.gid)
            fail();
        if (::setuid(0) == 0) fail();
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) fail();
        // The unit's UMask: what the service makes stays its group's to read and write (a service
        // that a member of the group starts later must still write the database), and nobody else's.
        ::umask(0007);
        ::execve(path.c_str(), argv, envp);
        fail();
    }
    ::close(report[1]);
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return SystemError(static_cast<std::uint32_t>(error));
    }
    return pid;
}

Result<void> StartThroughLauncher() {
    const auto program = ServiceProgramPath();
    if (program.empty()) return SystemError(errors::kServiceNotInstalled);

    std::vector<std::string> environment;
    const std::string marker = std::string(channel::kLauncherVariable) + "=";
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, marker.c_str(), marker.size()) != 0) environment.emplace_back(*entry);
    environment.push_back(marker + "1");
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};

    // Started by root, the service runs as its own user: it parses mail from anyone.
    const auto user = ::geteuid() == 0 ? users::FindServiceUser() : std::nullopt;
    if (user) {
        // The user may not make a folder in /run: root makes the folder of the shared objects for the
        // group, as systemd's RuntimeDirectory does. After a reboot it is gone again.
        try {
            ipc::IpcRoot();
        } catch (const Exception& error) {
            return SystemError(error.GetCode());
        }
    }
    const auto spawned = user ? SpawnAsUser(path, argv, envp.data(), *user) : Spawn(path, argv, envp.data());
    if (!spawned) return spawned.GetError();
    const pid_t pid = *spawned;

    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            // The program ended before it answered: another instance holds the service's
            // single-instance lock (exit code 1), or it could not run as a service.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return SystemError(errors::kServiceAlreadyRunning);
            return SystemError(errors::kServiceNotStartedByManager);
        }
        const auto answer = channel::Exchange(channel::kQuery, 1000);
        if (answer || answer.GetError().code != errors::kServiceNotRunning) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            std::thread([pid] {
                int status;
                ::waitpid(pid, &status, 0);
            }).detach();
            return SystemError(ETIMEDOUT);
        }
        std::this_thread::sleep_for(20ms);
    }
    // The service outlives this call; whoever started it collects its exit, so no zombie stays.
    std::thread([pid] {
        int status;
        ::waitpid(pid, &status, 0);
    }).detach();
    return {};
}

}  // namespace

Result<Status> QueryServiceStatus(std::uint32_t* processId) {
    auto status = channel::Exchange(channel::kQuery, 10'000, processId);
    if (!status && status.GetError().code == errors::kServiceNotRunning) return Status{};
    return status;
}

Result<Status> ControlService(std::uint32_t control) { return channel::Exchange(control); }

Result<void> StartService() {
    const auto status = QueryServiceStatus();
    if (!status) return status.GetError();
    if (status->currentState != kStopped) return SystemError(errors::kServiceAlreadyRunning);
    return UseSystemd() ? StartThroughSystemd() : StartThroughLauncher();
}

bool IsInstalled() {
    if (!UseSystemd()) return !ServiceProgramPath().empty();
    std::error_code error;
    for (const char* folder : {"/etc/systemd/system", "/run/systemd/system", "/usr/local/lib/systemd/system",
                               "/usr/lib/systemd/system", "/lib/systemd/system"}) {
        if (std::filesystem::exists(std::filesystem::path(folder) / "tavrel.service", error)) return true;
    }
    return false;
}

std::filesystem::path ServiceProgramPath() {
    const auto folder = RunningProgramFolder();
    if (folder.empty()) return {};
    for (const auto& candidate : {folder / "tavrel-service", folder.parent_path() / "tavrel-service",
                                  folder.parent_path() / "sbin" / "tavrel-service"}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace platform::service
