/*
 * Exercises ExecuteAndWait, StartedProgram, SplitCommandLine and ChildProcess by starting the
 * tv_child helper with a mode word. It checks exit codes, deaths by signal, time-outs, argument
 * passing, inherited descriptors and fault handling. A nonzero exit or a death by signal becomes
 * an Exception whose code is the exit status, 128 plus the signal for a signal. A time-out throws
 * a text exception and leaves the child running. Files in a temporary folder carry what the child
 * saw back to the test, and Eventually polls for what the child does later.
 */
#include "common/Programs.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "platform/process/ChildProcess.h"
#include "support/Eventually.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using platform::process::ChildProcess;

namespace {

// Full path of the helper as a wide string, the form ExecuteAndWait takes.
std::wstring Child() { return ToWide(tvtest::TestProgram("tv_child").string()); }

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Arguments as the child saw them, each ended by a NUL.
std::string Joined(const std::vector<std::string>& arguments) {
    std::string joined;
    for (const auto& argument : arguments) joined += argument + '\0';
    return joined;
}

// Exit code 5 must give code 5 and a message starting with the shown error text for 5 and
// mentioning Programs; 200 checks that larger codes pass through unchanged.
TEST(Programs, ExitCodesBecomeSystemErrors) {
    EXPECT_NO_THROW(ExecuteAndWait(Child(), std::vector<std::wstring>{L"exit", L"0"}));
    try {
        ExecuteAndWait(Child(), std::vector<std::wstring>{L"exit", L"5"});
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), 5u);
        EXPECT_EQ(e.GetMessage().rfind(L"Input/output error 5 (", 0), 0u) << ToNarrow(e.GetMessage());
        EXPECT_NE(e.GetMessage().find(L" Programs)"), std::wstring::npos);
    }
    try {
        ExecuteAndWait(Child(), std::vector<std::wstring>{L"exit", L"200"});
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), 200u);
    }
}

// A path that does not exist gives code 2; a bare name such as true must be found through the PATH
// search.
TEST(Programs, AMissingProgramCannotStart) {
    try {
        ExecuteAndWait(L"/nonexistent/program", std::vector<std::wstring>{});
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), 2u);
    }
    // A bare name is looked up in PATH.
    EXPECT_NO_THROW(ExecuteAndWait(L"true", std::vector<std::wstring>{}));
}

// The child sleeps 700 ms and then creates the marker. The 100 ms wait throws first, and the
// marker appearing later shows that the child was neither killed nor left stopped.
TEST(Programs, TimeOutLeavesTheProgramRunning) {
    const tvtest::TempDir dir;
    const auto marker = dir.Path() / "finished";
    try {
        ExecuteAndWait(Child(), {L"sleep", L"700", ToWide(marker.string())}, 100ms);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), L"Error, timeout calling " + Child());
        EXPECT_EQ(e.GetCode(), Exception::kTextCode);
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(tvtest::Eventually([&] { return std::filesystem::exists(marker); }));
}

// Destroying an unfinished ChildProcess leaves the child running. kill with signal 0 only tests
// that the pid still exists, which stays true until the child is reaped; AbandonedChildren
// reaching 0 confirms the reaping.
TEST(Programs, AnAbandonedChildIsReapedWhenItEnds) {
    pid_t pid;
    {
        ChildProcess child(tvtest::TestProgram("tv_child").string(), {"sleep", "200"});
        pid = child.GetPid();
        EXPECT_FALSE(child.Wait(20ms));
    }
    // Still running, then gone without a zombie left in the process table.
    EXPECT_EQ(kill(pid, 0), 0);
    EXPECT_TRUE(tvtest::Eventually([&] { return kill(pid, 0) != 0; })) << "child " << pid << " still present";
    EXPECT_TRUE(tvtest::Eventually([] { return platform::process::AbandonedChildren() == 0; }));
}

// A child killed by signal 9 reports SIGKILL and the exit code 128 + 9 = 137; ExecuteAndWait
// throws the same form, 128 + SIGTERM for signal 15.
TEST(Programs, SignalDeathIsReported) {
    ChildProcess child(tvtest::TestProgram("tv_child").string(), {"signal", "9"});
    ASSERT_TRUE(child.Wait(-1ms));
    EXPECT_EQ(child.GetTermSignal(), SIGKILL);
    EXPECT_EQ(child.GetExitCode(), 128 + SIGKILL);

    try {
        ExecuteAndWait(Child(), std::vector<std::wstring>{L"signal", L"15"});
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetCode(), 128u + SIGTERM);
    }

    // StartedProgram starts the child at construction, and WaitFor tells whether it ended within
    // the limit.
    StartedProgram started(Child(), {L"exit", L"3"});
    ASSERT_TRUE(started.WaitFor(10s));
    EXPECT_EQ(started.GetExitCode(), 3u);
}

// Every hostile argument must reach the child as one argv entry, byte for byte as ToNarrow gives
// it: spaces, quotes, an empty string, shell syntax, non-ASCII text and a leading dash. Any shell
// or re-quoting in between would change them.
TEST(Programs, ArgumentsArriveUnchanged) {
    const tvtest::TempDir dir;
    const auto out = dir.Path() / "args";
    const std::vector<std::wstring> hostile = {
        L"two words", L"\"quoted\"", L"a\" \"b", L"", L"; rm -rf /", L"$(id) `id` $HOME *", L"\u00FCn\u00EF \U0001F600", L"-x",
    };
    std::vector<std::wstring> arguments = {L"args", ToWide(out.string())};
    arguments.insert(arguments.end(), hostile.begin(), hostile.end());
    ExecuteAndWait(Child(), arguments);
    std::vector<std::string> expected;
    for (const auto& argument : hostile) expected.push_back(ToNarrow(argument));
    EXPECT_EQ(ReadAll(out), Joined(expected));
}

// SplitCommandLine splits on spaces and tabs, and double quotes group words. Inside quotes a
// doubled quote gives one quote, quoted parts join with the text around them, and "" gives an
// empty word. An unterminated quote runs to the end, backslashes are literal, and shell characters
// have no meaning. The second half shows the string overload of ExecuteAndWait passing the child
// those same words.
TEST(Programs, ParameterTextIsSplitWithoutAShell) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> words;
    };
    const Case cases[] = {
        {L"", {}},
        {L"  a \t b  ", {L"a", L"b"}},
        {L"\"My Printer\" \"/tmp/x y.pdf\"", {L"My Printer", L"/tmp/x y.pdf"}},
        {L"\"say \"\"hi\"\"\"", {L"say \"hi\""}},
        {L"a\"b c\"d", {L"ab cd"}},
        {L"\"\" x", {L"", L"x"}},
        {L"C:\\dir\\ \"unterminated x", {L"C:\\dir\\", L"unterminated x"}},
        {L"$(id);|&", {L"$(id);|&"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.words) << ToNarrow(c.text);

    const tvtest::TempDir dir;
    const auto out = dir.Path() / "args";
    ExecuteAndWait(Child(), L"args \"" + ToWide(out.string()) + L"\" \"My Printer\" \"a \"\" b\" ;id");
    EXPECT_EQ(ReadAll(out), Joined({"My Printer", "a \" b", ";id"}));
}

TEST(Programs, NoDescriptorLeaksIntoTheChild) {
    // Opened without O_CLOEXEC on purpose: the child must still not see it.
    const int leaky = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    const tvtest::TempDir dir;
    const auto out = dir.Path() / "fds";
    // The child lists /proc/self/fd, leaving out the descriptor of the directory it is reading.
    ExecuteAndWait(Child(), {L"fds", ToWide(out.string())});
    close(leaky);
    // Standard input is /dev/null; 1 and 2 are inherited; the file being written is the child's own.
    std::istringstream lines(ReadAll(out));
    std::vector<int> fds;
    for (int fd; lines >> fd;) fds.push_back(fd);
    // The child's output file is opened first and takes 3, the lowest free number, so 0 to 3 are
    // allowed and any higher number, such as leaky's, counts as a leak.
    for (const int fd : fds) EXPECT_LE(fd, 3) << "descriptor " << fd << " leaked";
}

TEST(Programs, FaultOnAThreadWithoutATranslatorEndsTheProcess) {
    // The sanitizer of an instrumented build must leave SIGSEGV to the program.
    std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    // The children inherit this environment; the old value is put back after both have ended.
    setenv("ASAN_OPTIONS", (options + ":handle_segv=0:allow_user_segv_handler=1").c_str(), 1);

    // The main thread has a translator but the faulting worker does not, so the child must die by
    // SIGSEGV; in the caught mode the worker catches the Exception and the child exits 0.
    ChildProcess uncaught(tvtest::TestProgram("tv_child").string(), {"fault", "uncaught"});
    ASSERT_TRUE(uncaught.Wait(30s));
    EXPECT_EQ(uncaught.GetTermSignal(), SIGSEGV);

    const tvtest::TempDir dir;
    ChildProcess caught(tvtest::TestProgram("tv_child").string(), {"fault", "caught"});
    ASSERT_TRUE(caught.Wait(30s));
    EXPECT_EQ(caught.GetExitCode(), 0);
    setenv("ASAN_OPTIONS", options.c_str(), 1);
}

}  // namespace
