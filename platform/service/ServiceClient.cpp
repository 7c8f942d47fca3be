#include "platform/service/ServiceClient.h"

#include "platform/errors/SystemErrorText.h"
#include "platform/paths/Root.h"
#include "platform/service/ControlChannel.h"

#include <systemd/sd-daemon.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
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

    // A session of its own, no terminal, nothing inherited: a service, not a child of a shell.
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
    if (const int error = posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv, envp.data()))
        return SystemError(static_cast<std::uint32_t>(error));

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

Result<Status> QueryServiceStatus() {
    auto status = channel::Exchange(channel::kQuery);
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
