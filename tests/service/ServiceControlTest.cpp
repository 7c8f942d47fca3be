// The service under the layer's launcher, controlled through tavrel-svc and the client API.
#include "support/ServiceTestSupport.h"
#include "common/Event.h"
#include "base/SystemErrorText.h"
#include "platform/paths/Root.h"
#include "platform/service/ServiceClient.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <string>
#include <vector>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace servicetest;
namespace svc = platform::service;
namespace errors = platform::errors;

class ServiceControlTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Never leave a service behind, whatever the test did.
        [[maybe_unused]] const auto stopped = svc::ControlService(svc::kControlStop);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (ServicePid() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
        if (auto pid = ServicePid()) ::kill(*pid, SIGKILL);
    }

    // tavrel-svc with one command word: its exit code, its output in `output`.
    int Svc(const std::string& command, std::string* output = nullptr, std::string* errorsOut = nullptr) {
        Child tool(tvtest::BinaryPath("tavrel-svc"), {command}, output_.Path());
        const auto code = tool.WaitForExit(90s);
        if (output) *output = tool.Output();
        if (errorsOut) *errorsOut = tool.Errors();
        return code.value_or(-1);
    }

    svc::Status Query() {
        svc::Status status;
        EXPECT_EQ(Code(svc::QueryServiceStatus(), status), 0u);
        return status;
    }

    tvtest::TempRoot root_;
    tvtest::TempDir output_;
};

TEST_F(ServiceControlTest, StartPauseContinueAndStopThroughTheController) {
    std::string output;
    EXPECT_EQ(Query().currentState, svc::kStopped);

    ASSERT_EQ(Svc("start", &output), 0) << output;
    EXPECT_EQ(output.rfind("tavrel is running (pid ", 0), 0u) << output;
    const svc::Status running = Query();
    EXPECT_EQ(running.serviceType, 0x10u);
    EXPECT_EQ(running.currentState, svc::kRunning);
    EXPECT_EQ(running.controlsAccepted, 7u);
    EXPECT_EQ(running.waitHint, 30'000u);
    ASSERT_TRUE(WaitForText(LogPath(), "Starting", 30s));
    EXPECT_EQ(CountIn(LogPath(), "Running Tavrel in the foreground."), 0u);
    const auto pid = ServicePid();
    ASSERT_TRUE(pid.has_value());

    ASSERT_EQ(Svc("pause", &output), 0) << output;
    EXPECT_EQ(output, "tavrel is paused (pid " + std::to_string(*pid) + ")\n");
    // The state changes just before the loop logs it.
    EXPECT_TRUE(WaitForText(LogPath(), "Service paused", 30s));
    EXPECT_EQ(CountIn(LogPath(), "Service paused"), 1u);

    ASSERT_EQ(Svc("continue", &output), 0) << output;
    EXPECT_EQ(output, "tavrel is running (pid " + std::to_string(*pid) + ")\n");
    // The state changes just before the loop logs it.
    EXPECT_TRUE(WaitForText(LogPath(), "Service resumed", 30s));
    EXPECT_EQ(CountIn(LogPath(), "Service resumed"), 1u);

    ASSERT_EQ(Svc("stop", &output), 0) << output;
    EXPECT_EQ(output, "tavrel is stopped\n");
    EXPECT_EQ(CountIn(LogPath(), "Stopping"), 1u);
    EXPECT_EQ(Query().currentState, svc::kStopped);
    // The process has ended and taken its control socket with it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (::kill(*pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    EXPECT_NE(::kill(*pid, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(platform::paths::UnderRoot("/run/tavrel/service-control")));

    // Stopped, it can be started again.
    ASSERT_EQ(Svc("start", &output), 0) << output;
    EXPECT_EQ(Query().currentState, svc::kRunning);
}

// status says the state in words, with the service's process, and in its exit code as service tools
// do: 0 running, 3 stopped, 150 paused.
TEST_F(ServiceControlTest, StatusSaysTheStateInWordsAndInItsExitCode) {
    std::string output;
    EXPECT_EQ(Svc("status", &output), 3);
    EXPECT_EQ(output, "tavrel is stopped\n");

    ASSERT_EQ(Svc("start"), 0);
    const auto pid = ServicePid();
    ASSERT_TRUE(pid.has_value());
    const std::string process = " (pid " + std::to_string(*pid) + ")\n";
    EXPECT_EQ(Svc("status", &output), 0);
    EXPECT_EQ(output, "tavrel is running" + process);

    ASSERT_EQ(Svc("pause"), 0);
    EXPECT_EQ(Svc("status", &output), 150);
    EXPECT_EQ(output, "tavrel is paused" + process);

    ASSERT_EQ(Svc("stop"), 0);
    EXPECT_EQ(Svc("status", &output), 3);
    EXPECT_EQ(output, "tavrel is stopped\n");
}

TEST_F(ServiceControlTest, HelpAndCommandLinesThatFitNoCommand) {
    const std::string usage = "usage: tavrel-svc start|stop|pause|continue|status\n";
    const struct {
        std::vector<std::string> words;
        int code;
        std::string out, err;
    } cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"help"}, 0, usage, ""},
        {{"stat"}, 2, "", "tavrel-svc: unknown command \"stat\"\n" + usage},
        {{}, 2, "", "tavrel-svc: a command is missing\n" + usage},
        {{"stop", "now"}, 2, "", "tavrel-svc: one command only\n" + usage},
    };
    for (const auto& c : cases) {
        Child tool(tvtest::BinaryPath("tavrel-svc"), c.words, output_.Path());
        EXPECT_EQ(tool.WaitForExit(30s), c.code) << testing::PrintToString(c.words);
        EXPECT_EQ(tool.Output(), c.out) << testing::PrintToString(c.words);
        EXPECT_EQ(tool.Errors(), c.err) << testing::PrintToString(c.words);
    }
    EXPECT_FALSE(ServicePid().has_value());
}

TEST_F(ServiceControlTest, ControlsOfAStoppedOrRunningServiceAreRefused) {
    svc::Status status;
    EXPECT_EQ(Code(svc::ControlService(svc::kControlPause), status), errors::kServiceNotRunning);
    std::string errorsText;
    EXPECT_EQ(Svc("stop", nullptr, &errorsText), 1);
    EXPECT_NE(errorsText.find("The service has not been started."), std::string::npos) << errorsText;

    ASSERT_EQ(Code(svc::StartService()), 0u);
    EXPECT_EQ(Code(svc::StartService()), errors::kServiceAlreadyRunning);
    EXPECT_EQ(Svc("start", nullptr, &errorsText), 1);
    EXPECT_NE(errorsText.find("An instance of the service is already running."), std::string::npos) << errorsText;
    // Controls the service does not take.
    EXPECT_EQ(Code(svc::ControlService(7), status), errors::kServiceControlNotAccepted);
    EXPECT_EQ(Code(svc::ControlService(svc::kControlInterrogate), status), 0u);
    EXPECT_EQ(status.currentState, svc::kRunning);
}

TEST_F(ServiceControlTest, APauseFollowedByAStopReportsPausedOnceMore) {
    ASSERT_EQ(Svc("start"), 0);
    ASSERT_EQ(Svc("pause"), 0);
    svc::Status status;
    ASSERT_EQ(Code(svc::ControlService(svc::kControlStop), status), 0u);
    // The reply reads the state after the handler: by then the loop may have reported "paused"
    // once more, or the service may already have stopped.
    EXPECT_TRUE(status.currentState == svc::kStopPending || status.currentState == svc::kPaused ||
                status.currentState == svc::kStopped)
        << status.currentState;
    ASSERT_TRUE(WaitForText(LogPath(), "Stopping", 30s));
    EXPECT_EQ(CountIn(LogPath(), "Service paused"), 2u);
    EXPECT_EQ(CountIn(LogPath(), "Service resumed"), 0u);
    // Whatever the reply said, the stop is carried out.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (ServicePid() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Query().currentState, svc::kStopped);
}

// What systemd does to stop a unit, and what a shutdown does to the launcher's service.
TEST_F(ServiceControlTest, TerminationSignalStopsTheServiceInOrder) {
    ASSERT_EQ(Svc("start"), 0);
    const auto pid = ServicePid();
    ASSERT_TRUE(pid.has_value());
    ASSERT_EQ(::kill(*pid, SIGTERM), 0);
    ASSERT_TRUE(WaitForText(LogPath(), "Stopping", 30s));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (::kill(*pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    EXPECT_NE(::kill(*pid, 0), 0);
    EXPECT_EQ(Query().currentState, svc::kStopped);
}

// A manager waiting on the notification event hears of the start and of the pause. The pulse
// reaches only a thread waiting at that moment, so each waiter waits before its change is asked for.
TEST_F(ServiceControlTest, StateChangesAreAnnouncedToOtherProcesses) {
    EventServiceStatusNotification notification;
    auto started = std::async(std::launch::async, [&] { return notification.Wait(60'000); });
    ASSERT_TRUE(WaitForWaiters(notification, 1));
    ASSERT_EQ(Svc("start"), 0);
    // Once the start is announced, the next pulse is the pause's.
    EXPECT_EQ(started.get(), kWaitObject0);
    auto paused = std::async(std::launch::async, [&] { return notification.Wait(60'000); });
    ASSERT_TRUE(WaitForWaiters(notification, 1));
    svc::Status status;
    ASSERT_EQ(Code(svc::ControlService(svc::kControlPause), status), 0u);
    EXPECT_EQ(paused.get(), kWaitObject0);
}

// A configuration save in another process reaches the running service.
TEST_F(ServiceControlTest, ReloadRequestFromAnotherProcessReachesTheLoop) {
    ASSERT_EQ(Svc("start"), 0);
    ASSERT_TRUE(WaitForText(LogPath(), "Starting", 30s));
    EventLoadConfig load;
    load.Set();
    EXPECT_TRUE(WaitForText(LogPath(), "Updating configuration", 30s)) << ReadFile(LogPath());
}

// Anyone who reaches the socket may ask for the state; only root, the service's user and the
// group tavrel may change it.
TEST_F(ServiceControlTest, AnUnprivilegedPeerMayQueryButNotControl) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(Svc("start"), 0);
    // Let the unprivileged user reach the socket at all.
    for (auto folder = platform::paths::UnderRoot("/run/tavrel"); folder.string().size() > 1; folder = folder.parent_path()) {
        ::chmod(folder.c_str(), 0755);
        if (folder == root_.Path()) break;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        svc::Status status;
        if (Code(svc::QueryServiceStatus(), status) != 0 || status.currentState != svc::kRunning) ::_exit(11);
        if (Code(svc::ControlService(svc::kControlPause), status) != errors::kServiceAccessDenied) ::_exit(12);
        if (Code(svc::ControlService(svc::kControlStop), status) != errors::kServiceAccessDenied) ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Query().currentState, svc::kRunning);
    EXPECT_EQ(CountIn(LogPath(), "Service paused"), 0u);
}

}  // namespace
