/*
 * Checks that Mutex::Create returns true only for the first live handle of a name, both within one
 * process and across processes. A ChildProcess runs the ipc_peer program in its "mutex" mode,
 * which holds the name until its standard input ends or it is killed. Each test runs under its own
 * TempRoot.
 */
#include "common/Mutex.h"
#include "ipc/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using tvtest::ChildProcess;

std::string MutexPeer() { return tvtest::TestProgram("ipc_peer").string(); }

class MutexTest : public ::testing::Test {
protected:
    tvtest::TempRoot root_;
};

TEST_F(MutexTest, NewNameIsCreatedAndEndsWithItsLastHandle) {
    Mutex mutex(L"Tavrel");
    EXPECT_TRUE(mutex.Create());
    Mutex second(L"Tavrel");
    // A second handle to a name that is already held gets false from Create.
    EXPECT_FALSE(second.Create());
    // Closing the same handle twice is exercised here.
    second.Close();
    second.Close();
    mutex.Close();
    // Once the last handle is closed, the name can be created anew.
    EXPECT_TRUE(Mutex(L"Tavrel").Create());
    MutexTrace trace;
    EXPECT_TRUE(trace.Create());
}

TEST_F(MutexTest, HeldByALiveProcessItExists) {
    ChildProcess holder(MutexPeer(), {"mutex", "Global\\com.tavrel.trace-mutex"});
    ASSERT_EQ(holder.ReadLine(), "created");
    {
        MutexTrace trace;
        EXPECT_FALSE(trace.Create());
    }
    // Our closed handle did not end the holder's mutex.
    MutexTrace again;
    EXPECT_FALSE(again.Create());
    again.Close();

    // Ending the child's input ends its read loop, so the child exits and the name is freed.
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_TRUE(again.Create());
}

TEST_F(MutexTest, KilledHolderLetsGo) {
    ChildProcess holder(MutexPeer(), {"mutex", "Tavrel Service"});
    ASSERT_EQ(holder.ReadLine(), "created");
    EXPECT_FALSE(Mutex(L"Tavrel Service").Create());
    // A holder that is killed without a clean exit still frees the name.
    holder.Kill(SIGKILL);
    holder.Wait();
    EXPECT_TRUE(Mutex(L"Tavrel Service").Create());
}

TEST_F(MutexTest, AnotherProcessSeesOurMutex) {
    Mutex mutex(L"Tavrel Service");
    ASSERT_TRUE(mutex.Create());
    ChildProcess second(MutexPeer(), {"mutex", "Tavrel Service"});
    EXPECT_EQ(second.ReadLine(), "existed");
}

TEST_F(MutexTest, NamesCannotLeaveTheirFolder) {
    // A name containing separators and ".." is still a single name of its own.
    Mutex odd(L"Global\\..\\..\\x/y");
    EXPECT_TRUE(odd.Create());
    EXPECT_FALSE(Mutex(L"Global\\..\\..\\x/y").Create());
    // The same name with '_' in place of '/' gets a separate mutex, so the two names do not
    // collide.
    EXPECT_TRUE(Mutex(L"Global\\..\\..\\x_y").Create());
}

}  // namespace
