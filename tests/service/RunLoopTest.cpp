// The run loop with test work (tavrel-service-probe): faults in a pass, the tick's timing, events
// from other processes, and controls that come during start-up.
#include "support/ServiceTestSupport.h"
#include "common/Event.h"
#include "platform/paths/Root.h"
#include "platform/service/ServiceClient.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

using namespace servicetest;
namespace svc = platform::service;

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { AllowOwnFaultHandlers(); }

    enum Mode { kNormal = 0, kFaults = 1, kBrokenConfig = 2, kSaveDuringLoad = 3 };

    // With `hold`, the start-up waits in its import until ReleaseStartUp.
    std::unique_ptr<Child> StartProbe(int tickMs, bool hold, Mode mode, bool asService = false) {
        if (asService) ::setenv("TAVREL_SERVICE_LAUNCHER", "1", 1);
        auto child = std::make_unique<Child>(tvtest::TestProgram("tavrel-service-probe"),
                                             std::vector<std::string>{std::to_string(tickMs), hold ? "1" : "0",
                                                                      std::to_string(mode)},
                                             output_.Path());
        ::unsetenv("TAVREL_SERVICE_LAUNCHER");
        return child;
    }

    static void ReleaseStartUp() { Event(L"Global\\com.tavrel.test-release-start-up", true).Set(); }

    // A pulse reaches the loop only while it waits; pulse until the loop has answered.
    static bool PulseUntil(Event& event, const std::string& text, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (CountIn(LogPath(), text) < count) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            event.Pulse();
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    tvtest::TempRoot root_;
    tvtest::TempDir output_;
};

TEST_F(RunLoopTest, FaultsInAPassAreLoggedAndTheLoopGoesOn) {
    auto probe = StartProbe(60'000, false, kFaults);
    ASSERT_TRUE(WaitForText(LogPath(), "probe: configuration loaded", 30s)) << probe->Errors();
    EventCheckMail checkMail;
    ASSERT_TRUE(PulseUntil(checkMail,
                           "Structured exception: The thread attempts to read from or write to a virtual address for "
                           "which it does not have access.",
                           1))
        << ReadFile(LogPath()) << probe->Errors();
    ASSERT_TRUE(PulseUntil(checkMail,
                           "Structured exception: The thread attempts to divide an integer value by an integer divisor "
                           "of 0 (zero).",
                           1))
        << ReadFile(LogPath()) << probe->Errors();
    ASSERT_TRUE(PulseUntil(checkMail, "Unknown exception in Run", 1)) << ReadFile(LogPath());
    // The loop is still there and does its work.
    EXPECT_TRUE(PulseUntil(checkMail, "probe: check now", 1)) << ReadFile(LogPath());
    EXPECT_TRUE(probe->Running());
    probe->Terminate();
}

// A manager that reconnects to the pipe again and again must not hold the account checks off.
TEST_F(RunLoopTest, TheTickComesOnTimeUnderAStreamOfEvents) {
    auto probe = StartProbe(400, false, kNormal);
    ASSERT_TRUE(WaitForText(LogPath(), "probe: configuration loaded", 30s)) << probe->Errors();
    // Events every 20 ms, far shorter than the tick: a loop that let them restart its wait would
    // never tick. Pulse until four ticks have come, with room for a slow machine.
    EventClientConnect clientConnect;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (CountIn(LogPath(), "probe: tick") < 4 && std::chrono::steady_clock::now() < deadline) {
        clientConnect.Pulse();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_GE(CountIn(LogPath(), "probe: tick"), 4u) << ReadFile(LogPath());
    probe->Terminate();
}

// The temporary files handed to other programs are deleted on every tick, also when the test for
// the trace wish fails; that failure is logged and the loop goes on.
TEST_F(RunLoopTest, ATickDeletesTheDeferredFilesBeforeItAsksForTheTrace) {
    // A folder where the trace mutex's file belongs makes every test for the trace fail.
    std::filesystem::create_directories(platform::paths::UnderRoot("/run/tavrel/global/mutex/com.tavrel.trace-mutex"));
    auto probe = StartProbe(200, false, kNormal);
    ASSERT_TRUE(WaitForText(LogPath(), "probe: configuration loaded", 30s)) << probe->Errors();
    EXPECT_TRUE(WaitForText(LogPath(), "Is a directory 21 (", 30s, 2)) << ReadFile(LogPath());
    EXPECT_GE(CountIn(LogPath(), "probe: deferred files deleted"), 2u) << ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "probe: tick"), 0u);
    EXPECT_TRUE(probe->Running());
    probe->Terminate();
}

TEST_F(RunLoopTest, CheckRequestFromAnotherProcessReachesTheLoop) {
    auto probe = StartProbe(60'000, false, kNormal);
    ASSERT_TRUE(WaitForText(LogPath(), "probe: configuration loaded", 30s)) << probe->Errors();
    EventCheckMail checkMail;
    EXPECT_TRUE(PulseUntil(checkMail, "probe: check now", 1)) << ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "probe: tick"), 0u);
    probe->Terminate();
}

// A save made while the configuration reloads is loaded after it, not lost with the reset of the
// first request; and then the loop stops reloading.
TEST_F(RunLoopTest, ASaveDuringAReloadIsLoadedToo) {
    auto probe = StartProbe(60'000, false, kSaveDuringLoad);
    ASSERT_TRUE(WaitForText(LogPath(), "probe: configuration loaded", 30s)) << probe->Errors();
    EventLoadConfig loadConfig;
    loadConfig.Set();
    EXPECT_TRUE(WaitForText(LogPath(), "probe: configuration loaded", 30s, 3)) << ReadFile(LogPath());
    // The loop waits on the event again: no reload is left to come.
    EXPECT_TRUE(WaitForWaiters(loadConfig, 1));
    EXPECT_EQ(CountIn(LogPath(), "probe: configuration loaded"), 3u) << ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Updating configuration"), 2u) << ReadFile(LogPath());
    probe->Terminate();
}

// The control comes while the run is still loading: it must be answered once the loop runs.
TEST_F(RunLoopTest, APauseDuringStartUpIsNotLost) {
    auto probe = StartProbe(200, true, kNormal, true);
    ASSERT_TRUE(WaitForText(LogPath(), "probe: start-up held", 30s)) << probe->Errors();
    svc::Status status;
    ASSERT_EQ(Code(svc::QueryServiceStatus(), status), 0u);
    ASSERT_EQ(status.currentState, svc::kRunning);
    ASSERT_EQ(Code(svc::ControlService(svc::kControlPause), status), 0u);
    EXPECT_EQ(status.currentState, svc::kPausePending);
    ReleaseStartUp();

    ASSERT_TRUE(WaitForText(LogPath(), "Service paused", 30s)) << ReadFile(LogPath());
    ASSERT_EQ(Code(svc::QueryServiceStatus(), status), 0u);
    EXPECT_EQ(status.currentState, svc::kPaused);
    // Paused: no tick at all.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(CountIn(LogPath(), "probe: tick"), 0u);

    ASSERT_EQ(Code(svc::ControlService(svc::kControlContinue), status), 0u);
    ASSERT_TRUE(WaitForText(LogPath(), "Service resumed", 30s));
    EXPECT_TRUE(WaitForText(LogPath(), "probe: tick", 30s));

    ASSERT_EQ(Code(svc::ControlService(svc::kControlStop), status), 0u);
    EXPECT_EQ(probe->WaitForExit(30s), 0);
    EXPECT_EQ(CountIn(LogPath(), "Stopping"), 1u);
}

TEST_F(RunLoopTest, AStopDuringStartUpEndsTheRunBeforeItsFirstWait) {
    auto probe = StartProbe(60'000, true, kNormal, true);
    ASSERT_TRUE(WaitForText(LogPath(), "probe: start-up held", 30s)) << probe->Errors();
    svc::Status status;
    ASSERT_EQ(Code(svc::ControlService(svc::kControlStop), status), 0u);
    EXPECT_EQ(status.currentState, svc::kStopPending);
    ReleaseStartUp();
    EXPECT_EQ(probe->WaitForExit(30s), 0);
    EXPECT_EQ(CountIn(LogPath(), "Stopping"), 1u);
    EXPECT_EQ(Code(svc::QueryServiceStatus(), status), 0u);
    EXPECT_EQ(status.currentState, svc::kStopped);
}

// An error that ends the run is logged, the service reaches the stopped state, and the process
// says that it failed.
TEST_F(RunLoopTest, AStartUpErrorStopsTheServiceWithAFailure) {
    auto service = StartProbe(60'000, false, kBrokenConfig, true);
    EXPECT_EQ(service->WaitForExit(30s), 1);
    EXPECT_EQ(CountIn(LogPath(), "probe: configuration unreadable"), 1u) << ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Stopping"), 0u);
    svc::Status status;
    EXPECT_EQ(Code(svc::QueryServiceStatus(), status), 0u);
    EXPECT_EQ(status.currentState, svc::kStopped);

    auto foreground = StartProbe(60'000, false, kBrokenConfig);
    EXPECT_EQ(foreground->WaitForExit(30s), 1);
    EXPECT_EQ(CountIn(LogPath(), "probe: configuration unreadable"), 2u) << ReadFile(LogPath());
}

}  // namespace
