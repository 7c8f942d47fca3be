/*
 * Tests named and unnamed events across processes: this process holds Event objects while ipc_peer
 * helpers, run through ChildProcess, open the same names to set or wait and print one word per
 * result, such as "set", "waiting", "signalled", "timeout" or "position N". The tests cover manual
 * and automatic reset, pulses that release only current waiters, waits on several events that pick
 * the lowest signalled position, time-outs, objects that vanish with their last handle, bounded
 * waits on held locks, and root and a group member creating one object at once. Each test holds a
 * tvtest::TempRoot fixture for its duration.
 */
#include "common/Event.h"
#include "ipc/ChildProcess.h"
#include "base/Exception.h"
#include "base/Strings.h"
#include "platform/ipc/EventObject.h"
#include "platform/ipc/IpcRoot.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using servicetest::WaitForWaiters;
using tvtest::ChildProcess;

// The tests check changes made through EventLoadConfig and EventCheckMail from peers opened with
// these names, so the names must be the ones those classes open.
const std::string kLoadConfig = "Global\\com.tavrel.load-config";
const std::string kCheckMail = "Global\\com.tavrel.check-mail";

std::string EventPeer() { return tvtest::TestProgram("ipc_peer").string(); }

// Runs the peer to its end and gives its last line.
std::string RunPeer(const std::vector<std::string>& arguments) {
    // Lines are read until the output ends or a read waits 10 s, so the last one is the peer's
    // final answer.
    ChildProcess child(EventPeer(), arguments);
    std::string last;
    while (auto line = child.ReadLine()) last = *line;
    EXPECT_EQ(child.Wait(), 0);
    return last;
}

class EventTest : public ::testing::Test {
protected:
    tvtest::TempRoot root_;
};

TEST_F(EventTest, SetInOneProcessIsSeenInAnother) {
    EventLoadConfig event;
    EXPECT_EQ(RunPeer({"event-set", kLoadConfig, "manual"}), "set");
    EXPECT_TRUE(event.IsSignalled());
    EXPECT_TRUE(event.IsSignalled()) << "a manual-reset event stays set";

    event.Reset();
    // The last argument is the peer's wait in milliseconds; 0 only checks the current state.
    EXPECT_EQ(RunPeer({"event-wait", kLoadConfig, "manual", "0"}), "timeout");
    event.Set();
    EXPECT_EQ(RunPeer({"event-wait", kLoadConfig, "manual", "0"}), "signalled");
    EXPECT_EQ(RunPeer({"event-wait", kLoadConfig, "manual", "0"}), "signalled");
}

TEST_F(EventTest, AutomaticResetEventIsConsumedByOneWait) {
    EventCheckMail event;
    event.Set();
    EXPECT_EQ(RunPeer({"event-wait", kCheckMail, "auto", "0"}), "signalled");
    // The first peer's wait consumed the automatic signal, so the second finds none.
    EXPECT_EQ(RunPeer({"event-wait", kCheckMail, "auto", "0"}), "timeout");
    EXPECT_FALSE(event.IsSignalled());
    event.Set();
    EXPECT_TRUE(event.IsSignalled());
    // As asserted here, IsSignalled on an automatic event consumes the signal.
    EXPECT_FALSE(event.IsSignalled()) << "the test itself consumed the signal";
}

TEST_F(EventTest, PulseWithNobodyWaitingIsLost) {
    for (bool manual : {true, false}) {
        Event event(L"Global\\com.tavrel.test-pulse", manual);
        event.Pulse();
        EXPECT_FALSE(event.IsSignalled());
        EXPECT_EQ(RunPeer({"event-wait", "Global\\com.tavrel.test-pulse", manual ? "manual" : "auto", "0"}), "timeout");
    }
}

TEST_F(EventTest, PulseReleasesWaitersOfAnotherProcess) {
    struct Case {
        bool manual;
        std::size_t released;
    };
    // A manual pulse releases both waiting peers, an automatic pulse only one.
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
        SCOPED_TRACE(c.manual ? "manual" : "automatic");
        Event event(L"Global\\com.tavrel.test-pulse", c.manual);
        const std::string mode = c.manual ? "manual" : "auto";
        ChildProcess first(EventPeer(), {"event-wait", "Global\\com.tavrel.test-pulse", mode, "30000"});
        ChildProcess second(EventPeer(), {"event-wait", "Global\\com.tavrel.test-pulse", mode, "30000"});
        ASSERT_EQ(first.ReadLine(), "waiting");
        ASSERT_EQ(second.ReadLine(), "waiting");
        // A "waiting" line alone does not show that the peer has registered; this waits until the
        // object counts two waiters, so the pulse finds both.
        ASSERT_TRUE(WaitForWaiters(event, 2));
        event.Pulse();
        // The pulse marks the waiters it releases at once; the others still wait (and are killed).
        EXPECT_EQ(event.GetHandle()->Waiters(), 2 - c.released);
        std::vector<std::string> answers;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Both children are read with 10 ms time-outs until as many answers arrive as were
        // released, or 10 s pass.
        while (answers.size() < c.released && std::chrono::steady_clock::now() < deadline)
            for (ChildProcess* child : {&first, &second})
                if (auto line = child->ReadLine(10)) answers.push_back(*line);
        // A time-out of 0 collects any extra line already buffered, so a waiter released in
        // surplus shows as an extra answer.
        for (ChildProcess* child : {&first, &second})
            if (auto line = child->ReadLine(0)) answers.push_back(*line);
        EXPECT_EQ(answers, std::vector<std::string>(c.released, "signalled"));
        EXPECT_FALSE(event.IsSignalled()) << "a pulse leaves the event non-signalled";
    }
}

TEST_F(EventTest, BlockedWaiterIsReleasedByRepeatedPulses) {
    EventCheckMail event;
    ChildProcess waiter(EventPeer(), {"event-wait", kCheckMail, "auto", "infinite"});
    ASSERT_EQ(waiter.ReadLine(), "waiting");
    std::optional<std::string> result;
    // A pulse sent before the peer has registered is lost, so pulses are repeated, up to 250 times
    // 20 ms, about 5 s.
    for (int i = 0; i < 250 && !result; ++i) {
        event.Pulse();
        result = waiter.ReadLine(20);
    }
    EXPECT_EQ(result, "signalled");
}

TEST_F(EventTest, PulseSkipsAWaiterThatWasKilled) {
    EventCheckMail event;
    {
        ChildProcess killed(EventPeer(), {"event-wait", kCheckMail, "auto", "infinite"});
        ASSERT_EQ(killed.ReadLine(), "waiting");
        ASSERT_TRUE(WaitForWaiters(event, 1));
        killed.Kill(SIGKILL);
        killed.Wait();
    }
    ChildProcess waiter(EventPeer(), {"event-wait", kCheckMail, "auto", "10000"});
    ASSERT_EQ(waiter.ReadLine(), "waiting");
    ASSERT_TRUE(WaitForWaiters(event, 2)) << "the killed waiter's slot and the new one";
    // An automatic pulse releases one waiter, and the dead peer's slot still counts, so the live
    // waiter must be reached past it.
    event.Pulse();
    EXPECT_EQ(waiter.ReadLine(), "signalled") << "the pulse went to the killed waiter's slot";
}

TEST_F(EventTest, LowestSignalledPositionWinsAndTheOtherStaysSet) {
    Event first(L"Global\\com.tavrel.test-first", false);
    Event second(L"Global\\com.tavrel.test-second", true);
    first.Set();
    second.Set();
    // Both are set; position 0 wins and consumes the automatic event, while the manual one stays
    // set for the next peer, which answers position 1.
    EXPECT_EQ(RunPeer({"event-wait-any", "1000", "Global\\com.tavrel.test-first:auto", "Global\\com.tavrel.test-second:manual"}),
              "position 0");
    EXPECT_FALSE(first.IsSignalled()) << "the automatic event was consumed by the winning wait";
    EXPECT_TRUE(second.IsSignalled());
    EXPECT_EQ(RunPeer({"event-wait-any", "1000", "Global\\com.tavrel.test-first:auto", "Global\\com.tavrel.test-second:manual"}),
              "position 1");

    const EventHandle handles[] = {first.GetHandle(), second.GetHandle()};
    second.Reset();
    first.Set();
    // In-process, WaitForEvents gives kWaitObject0 plus the winning index; that wait consumes the
    // automatic event, so with the second reset the next call times out.
    EXPECT_EQ(WaitForEvents(handles, 0), kWaitObject0 + 0);
    EXPECT_EQ(WaitForEvents(handles, 0), kWaitTimeout);
}

TEST_F(EventTest, SetFromAnotherProcessEndsAWaitOnSeveral) {
    Event first(L"Global\\com.tavrel.test-first", false);
    Event second(L"Global\\com.tavrel.test-second", false);
    const EventHandle handles[] = {first.GetHandle(), second.GetHandle()};
    // The set comes from another process while this thread blocks on both events; the second is at
    // index 1.
    std::thread setter([] { RunPeer({"event-set", "Global\\com.tavrel.test-second", "auto"}); });
    const auto result = WaitForEvents(handles, 10000);
    setter.join();
    EXPECT_EQ(result, kWaitObject0 + 1);
}

TEST_F(EventTest, TimeOutEndsTheWaitOnTime) {
    Event named(L"Global\\com.tavrel.test-timeout", true);
    Event unnamed(false);
    // Neither event is ever set, so the wait can only time out, and it must last at least the
    // time-out and less than 2 s more.
    const EventHandle handles[] = {named.GetHandle(), unnamed.GetHandle()};
    for (std::uint32_t timeout : {0u, 200u}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitForEvents(handles, timeout), kWaitTimeout);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed, std::chrono::milliseconds(timeout));
        EXPECT_LT(elapsed, std::chrono::milliseconds(timeout) + 2s);
    }
    const auto start = std::chrono::steady_clock::now();
    // The peer opens the same unset named event and must also wait its full 300 ms.
    EXPECT_EQ(RunPeer({"event-wait", "Global\\com.tavrel.test-timeout", "manual", "300"}), "timeout");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

TEST_F(EventTest, ObjectIsFreshOnceEveryHandleIsClosed) {
    {
        EventLoadConfig event;
        event.Set();
        EventLoadConfig again;
        // While any handle stays open, a second opening shares the object's state.
        EXPECT_TRUE(again.IsSignalled()) << "a second handle opens the same object";
    }
    {
        EventLoadConfig fresh;
        // Both handles closed at the end of the block above, so this opening makes a new,
        // unsignalled object.
        EXPECT_FALSE(fresh.IsSignalled());
    }

    // A process that sets the event and ends takes the only handle, and the signal, with it.
    EXPECT_EQ(RunPeer({"event-set", kLoadConfig, "manual"}), "set");
    EventLoadConfig afterPeer;
    // No handle here remained, so the peer made its own object, which ended with it.
    EXPECT_FALSE(afterPeer.IsSignalled());
}

// Another process of the group can hold the locks that opening takes; opening then fails after a
// bounded wait, with a text that names the file, and works again once the lock is gone.
TEST_F(EventTest, AHeldLockFailsTheOpeningAfterABoundedWait) {
    // LocateObject gives the folder and file name of the object's file; the loop locks the
    // folder's ".guard" file and then the object file itself.
    const auto location = platform::ipc::LocateObject("event", L"Global\\com.tavrel.test-held");
    {
        Event first(L"Global\\com.tavrel.test-held", true);  // makes the folder and the object file
    }
    for (const std::string& file : {std::string(".guard"), location.fileName}) {
        SCOPED_TRACE(file);
        // A lock of another open file description excludes this process too, as another process's would.
        const int held = ::open((location.folder / file).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        // Opening must fail no sooner than 4 s and within 15 s, with a message naming the locked
        // file.
        const auto start = std::chrono::steady_clock::now();
        try {
            Event blocked(L"Global\\com.tavrel.test-held", true);
            ADD_FAILURE() << "opened under a held lock";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find(L"holds the lock on "), std::wstring::npos) << ToNarrow(e.GetMessage());
            EXPECT_NE(e.GetMessage().find(ToWide(file)), std::wstring::npos);
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, 4s);
        EXPECT_LT(waited, 15s);
        ::close(held);
        // With the lock released the same opening succeeds; a throw here fails the test.
        Event after(L"Global\\com.tavrel.test-held", true);
    }
}

// After a reboot root (a test, or the service run by a drop-in) and a member of the group (the
// service's user, a manager's user) may make the same object at the same moment: neither may find a
// folder or file of it that is not yet the group's. Each round starts from an empty run folder, as
// systemd leaves it.
TEST_F(EventTest, RootAndAMemberOfTheGroupMakingOneObjectAtOnceBothOpenIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to start the other user's process";
    // Other users must be able to pass through the temporary root for user 65534 to reach the run
    // folder.
    ASSERT_EQ(::chmod(root_.Path().c_str(), 0755), 0);
    // When no such group exists, group 0 is used.
    const gid_t group = platform::ipc::TavrelGroup().value_or(0);
    const auto run = platform::ipc::IpcRoot();
    ASSERT_EQ(::chown(run.c_str(), 0, group), 0);
    // The set-group-ID bit makes new entries inherit the folder's group; 0770 gives root and the
    // group full access and everyone else none.
    ASSERT_EQ(::chmod(run.c_str(), 02770), 0);
    const wchar_t* const name = L"Global\\com.tavrel.test-race";
    // go lets the parent start a round by writing one byte; told carries the member's answer, 'o'
    // when it opened the event and 'x' when opening threw.
    int go[2], told[2];
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
    const pid_t member = ::fork();
    ASSERT_GE(member, 0);
    if (member == 0) {
        ::close(go[1]);
        ::close(told[0]);
        // Exit code 2 here fails the exit status check after the rounds.
        if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(65534) != 0) ::_exit(2);
        char round = 0;
        // The member runs one opening per byte and stops when the parent closes go[1], where read
        // returns 0.
        while (::read(go[0], &round, 1) == 1) {
            char result = 'o';
            try {
                Event event(name, true);
            } catch (...) {
                result = 'x';
            }
            if (::write(told[1], &result, 1) != 1) ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(told[1]);
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        // Every round starts from an empty run folder.
        for (const auto& entry : std::filesystem::directory_iterator(run)) std::filesystem::remove_all(entry);
        const char start = 'g';
        // The member is released, and at once this process makes the same object, so both create
        // it at the same moment.
        ASSERT_EQ(::write(go[1], &start, 1), 1);
        {
            Event event(name, true);
        }
        char result = 0;
        ASSERT_EQ(::read(told[0], &result, 1), 1) << "round " << round;
        refused += result == 'x' ? 1 : 0;
    }
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(member, &status, 0), member);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(told[0]);
    EXPECT_EQ(refused, 0) << "of 300 rounds";
    // Nothing made under a passing name stays behind.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run))
        EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
}

TEST_F(EventTest, OpeningKeepsTheResetModeOfTheExistingObject) {
    Event manual(L"Global\\com.tavrel.test-mode", true);
    // The second opening keeps the existing manual mode, so the first IsSignalled does not consume
    // the signal and both handles see it.
    Event openedAsAutomatic(L"Global\\com.tavrel.test-mode", false);
    openedAsAutomatic.Set();
    EXPECT_TRUE(openedAsAutomatic.IsSignalled());
    EXPECT_TRUE(manual.IsSignalled());
}

TEST_F(EventTest, UnnamedEventStopsAThreadWaitingOnSeveral) {
    Event stop(true);
    EventClientConnect connect;
    const EventHandle handles[] = {stop.GetHandle(), connect.GetHandle()};
    std::uint32_t result = kWaitFailed;
    std::thread waiter([&] { result = WaitForEvents(handles, kInfinite); });
    // The waiter thread must be counted on stop before the set, so the set lands while it blocks.
    EXPECT_TRUE(WaitForWaiters(stop, 1));
    stop.Set();
    waiter.join();
    EXPECT_EQ(result, kWaitObject0 + 0);
    // An unnamed manual event stays set after releasing the wait.
    EXPECT_TRUE(stop.IsSignalled());
}

TEST_F(EventTest, ManualPulseReleasesEveryThreadWaitingAtThatMoment) {
    // The test treats this event as manual-reset: one pulse must release all three waiting threads
    // and leave the event unsignalled.
    EventClientConnect event;
    std::atomic<int> released = 0;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] { released += event.Wait(30'000) == kWaitObject0 ? 1 : 0; });
    EXPECT_TRUE(WaitForWaiters(event, 3));
    event.Pulse();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released, 3);
    EXPECT_FALSE(event.IsSignalled());
}

}  // namespace
