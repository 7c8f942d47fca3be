#pragma once
#include "platform/service/ServiceDispatcher.h"
#include "service/ServiceWork.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What a program that runs the service code may choose. The product uses the defaults; test
// programs that link the service code shorten the tick and bring their own work.
struct ServiceOptions {
    std::chrono::milliseconds tick{60'000};
    // How long "newcheck" waits for another process's check of the data folder to end.
    std::chrono::seconds newCheckWait{120};
    std::function<std::unique_ptr<ServiceWork>()> makeWork = MakeServiceWork;
};

// The service program: the command words, the service's start under the service manager or in the
// foreground, the control handler and the run loop. Two threads meet here: the dispatcher's thread
// runs only ServiceControlHandler; the thread of ServiceMain (in the foreground the main thread)
// does all the work.
class ServiceProgram {
public:
    explicit ServiceProgram(ServiceOptions options = {});
    ServiceProgram(const ServiceProgram&) = delete;
    ServiceProgram& operator=(const ServiceProgram&) = delete;

    // The body of wmain: the process exit code.
    int Main(int argc, wchar_t** argv);

    int PrintFileCommand(const std::wstring& file, const std::wstring& printer);
    int PrintEmlCommand(const std::wstring& file, const std::wstring& printer);
    int NewCheckCommand();
    int PurgeCommand();
    // Reads a password from the standard input (without echo on a terminal) and prints the form
    // tvconfig.xml stores it in.
    int PasswordCommand();

    void ServiceMain();
    void ServiceControlHandler(std::uint32_t control);
    void SetStatus(std::uint32_t state);
    // True while another program holds the trace mutex.
    static bool IsTraceWanted();
    // The run loop; returns when the stop flag is set.
    void RunService();

    // Exit code of a failure with this code: the code itself when it fits 1-255, otherwise 1.
    static int ExitCodeFor(std::uint32_t code);

private:
    int StartService();
    // A stop asked for in the foreground, where no service manager sends controls.
    void RequestStop();

    const ServiceOptions options_;
    // Written by the control handler, read by the loop.
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    // A control arrived that the loop has not yet answered; covers controls that came while the
    // loop had no EventChangeServiceStatus open for the handler to set.
    std::atomic<bool> changeRequested_{false};
    // Set once by ServiceMain before the first status report; the service manager delivers no
    // control before that report, so the handler never sees it half-written.
    platform::service::StatusHandle statusHandle_;
    // The code of the error that ended the service run, for the exit code.
    std::atomic<std::uint32_t> serviceError_{0};
};
