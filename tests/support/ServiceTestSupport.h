#pragma once
#include "base/Result.h"
#include "platform/service/ServiceStatus.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class Event;

namespace servicetest {

using namespace std::chrono_literals;

// A program started for one test, its standard output and error in files, its standard input the
// file `input` (by default /dev/null). Killed if still running when the object goes.
class Child {
public:
    Child(const std::filesystem::path& program, const std::vector<std::string>& arguments,
          const std::filesystem::path& outputFolder, const std::filesystem::path& input = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit code, or nothing when it is still running at the time limit (or ended by a signal,
    // which gives 128 + the signal number).
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    void Terminate();
    bool Running();
    std::string Output() const;
    std::string Errors() const;
    // Where the standard output goes, for WaitForText while the child runs.
    const std::filesystem::path& OutputPath() const { return out_; }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::filesystem::path out_;
    std::filesystem::path err_;
};

std::string ReadFile(const std::filesystem::path& path);

// Number of times the text occurs in the file.
std::size_t CountIn(const std::filesystem::path& path, const std::string& text);

// Waits until the text occurs at least `count` times in the file.
bool WaitForText(const std::filesystem::path& path, const std::string& text, std::chrono::milliseconds limit,
                 std::size_t count = 1);

// Waits until `count` waiters (threads of any process) are registered on the event, so that a pulse
// reaches them all.
bool WaitForWaiters(const Event& event, std::size_t count, std::chrono::milliseconds limit = 30s);

// The log file of the service under the current platform root.
std::filesystem::path LogPath();

// The texts of that log's lines in order, without their stamps.
std::vector<std::string> LogTexts();

// The process that serves the service's control socket under the current platform root, if any.
std::optional<pid_t> ServicePid();

// Lets the child processes of a test handle their own faults under the sanitizers.
void AllowOwnFaultHandlers();

// Programs that print load fontconfig, which loses part of its configuration once a process (and
// Pango's font map now and then some matched patterns). In the sanitized build the programs a test
// starts forgive what was allocated inside fontconfig, as the test programs do (render/LeakSuppressions.cpp).
void ForgiveFontconfigLeakInChildren();

// A service control call as a code: 0 with the status it gave in `status`, or its failure's code.
inline std::uint32_t Code(const platform::Result<platform::service::Status>& result,
                          platform::service::Status& status) {
    if (!result) return result.GetError().code;
    status = *result;
    return 0;
}
inline std::uint32_t Code(const platform::Result<void>& result) { return result ? 0 : result.GetError().code; }

}  // namespace servicetest
