// The service program's command words and its start from a console, through the real program.
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include "common/Event.h"
#include "platform/paths/Root.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace servicetest;

constexpr const char* kForeground = "Running Tavrel in the foreground.";

struct CommandCase {
    std::vector<std::string> arguments;
    bool isCommand;
};

class CommandWordTest : public ::testing::TestWithParam<CommandCase> {
protected:
    tvtest::TempRoot root_;
    tvtest::TempDir output_;
};

// A form that matches runs its command and ends; anything else starts the service, which from a
// console runs in the foreground until it is ended from outside.
TEST_P(CommandWordTest, RunsTheCommandOnlyForItsExactForm) {
    const auto& param = GetParam();
    Child child(tvtest::BinaryPath("tavrel-service"), param.arguments, output_.Path());
    if (param.isCommand) {
        const auto code = child.WaitForExit(30s);
        ASSERT_TRUE(code.has_value()) << "the command did not end";
        EXPECT_EQ(child.Output().find(kForeground), std::string::npos);
    } else {
        // The line reaches the log file before the standard output: wait for the later one.
        EXPECT_TRUE(WaitForText(child.OutputPath(), kForeground, 30s)) << child.Output() << child.Errors();
        EXPECT_EQ(CountIn(LogPath(), kForeground), 1u);
        EXPECT_TRUE(child.Running());
        child.Terminate();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandWordTest,
    ::testing::Values(CommandCase{{"purge"}, true}, CommandCase{{"newcheck"}, true},
                      CommandCase{{"print", "/nonexistent/page.html", "Printer"}, true},
                      CommandCase{{"printeml", "/nonexistent/mail.eml", "Printer"}, true},
                      CommandCase{{}, false}, CommandCase{{"Print", "/nonexistent/page.html", "Printer"}, false},
                      CommandCase{{"PURGE"}, false}, CommandCase{{"print", "/nonexistent/page.html"}, false},
                      CommandCase{{"print", "/nonexistent/page.html", "Printer", "extra"}, false},
                      CommandCase{{"printeml", "/nonexistent/mail.eml"}, false},
                      CommandCase{{"purge", "now"}, false}, CommandCase{{"newcheck", "all"}, false},
                      CommandCase{{"--help"}, false}));

class ServiceCommandTest : public ::testing::Test {
protected:
    tvtest::TempRoot root_;
    tvtest::TempDir output_;
};

TEST_F(ServiceCommandTest, PurgeAnnouncesItselfOnTheStandardOutput) {
    Child child(tvtest::BinaryPath("tavrel-service"), {"purge"}, output_.Path());
    EXPECT_EQ(child.WaitForExit(30s), 0);
    EXPECT_EQ(child.Output(), "Purging database\n");
}

TEST_F(ServiceCommandTest, PrintOfAFileThatCannotBeOpenedSaysSoAndEndsWithZero) {
    for (const std::string& file : {std::string("/nonexistent/page.html"), output_.Path().string()}) {
        SCOPED_TRACE(file);
        Child child(tvtest::BinaryPath("tavrel-service"), {"print", file, "Printer"}, output_.Path());
        EXPECT_EQ(child.WaitForExit(30s), 0);
        EXPECT_EQ(child.Errors(), "Error opening file \n");
    }
}

// The system's text for "file not found" (2) from line 99, and that code as the exit code.
TEST_F(ServiceCommandTest, PrintEmlOfAMissingFileLogsTheSystemErrorAndEndsWithItsCode) {
    Child child(tvtest::BinaryPath("tavrel-service"), {"printeml", "/nonexistent/mail.eml", "Printer"},
                output_.Path());
    EXPECT_EQ(child.WaitForExit(30s), 2);
    EXPECT_EQ(CountIn(LogPath(), " No such file or directory 2 (99 service)"), 1u) << ReadFile(LogPath());
}

// A folder cannot be read as a message: the failure's code (EISDIR, 21) is the exit code.
TEST_F(ServiceCommandTest, PrintEmlOfAFolderFailsOnReading) {
    Child child(tvtest::BinaryPath("tavrel-service"), {"printeml", output_.Path().string(), "Printer"}, output_.Path());
    EXPECT_EQ(child.WaitForExit(30s), 21);
    EXPECT_EQ(CountIn(LogPath(), " Is a directory 21 (115 service)"), 1u) << ReadFile(LogPath());
}

// "newcheck" and "purge" report their errors in the log and in a failing exit code. A file cut off
// before its root element closes, or empty, is not taken for a configuration without accounts.
TEST_F(ServiceCommandTest, NewCheckWithAnUnreadableConfigurationFails) {
    const auto data = platform::paths::UnderRoot("/var/lib/Tavrel");
    std::filesystem::create_directories(data);
    const std::pair<std::string, std::string> cases[] = {
        {"<config><smtpserver>&bogus;</smtpserver></config>", "Error unknown entity reading config file"},
        {"<config><queues><pop3queue><name>a</name><account>x</account>", "before its root element is closed"},
        {"", "before its root element is closed"},
    };
    for (const auto& [file, error] : cases) {
        SCOPED_TRACE(file);
        std::filesystem::remove(LogPath());
        std::ofstream(data / "tvconfig.xml") << file;
        Child child(tvtest::BinaryPath("tavrel-service"), {"newcheck"}, output_.Path());
        EXPECT_EQ(child.WaitForExit(30s), 1);
        EXPECT_EQ(CountIn(LogPath(), error), 1u) << ReadFile(LogPath());
    }
}

TEST_F(ServiceCommandTest, PurgeOfADatabaseThatCannotBeOpenedFails) {
    const auto data = platform::paths::UnderRoot("/var/lib/Tavrel");
    std::filesystem::create_directories(data / "printed.tvdb");
    Child child(tvtest::BinaryPath("tavrel-service"), {"purge"}, output_.Path());
    const auto code = child.WaitForExit(30s);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_EQ(child.Output().rfind("Purging database\n", 0), 0u) << child.Output();
    EXPECT_NE(ReadFile(LogPath()).find(" (13 db)"), std::string::npos) << ReadFile(LogPath());
}

TEST_F(ServiceCommandTest, ASecondInstanceAbortsWithOne) {
    Child first(tvtest::BinaryPath("tavrel-service"), {}, output_.Path());
    ASSERT_TRUE(WaitForText(LogPath(), kForeground, 30s)) << first.Errors();
    Child second(tvtest::BinaryPath("tavrel-service"), {}, output_.Path());
    EXPECT_EQ(second.WaitForExit(30s), 1);
    EXPECT_NE(second.Output().find("Service already running, aborting"), std::string::npos) << second.Output();
    EXPECT_EQ(second.Output().find(kForeground), std::string::npos);
    EXPECT_TRUE(first.Running());
    first.Terminate();
}

// The first instance's end frees the name for the next one.
TEST_F(ServiceCommandTest, AnInstanceMayStartAfterTheFirstHasEnded) {
    {
        Child first(tvtest::BinaryPath("tavrel-service"), {}, output_.Path());
        ASSERT_TRUE(WaitForText(LogPath(), kForeground, 30s));
        first.Terminate();
    }
    Child second(tvtest::BinaryPath("tavrel-service"), {}, output_.Path());
    EXPECT_TRUE(WaitForText(LogPath(), kForeground, 30s, 2));
    EXPECT_TRUE(second.Running());
    second.Terminate();
}

TEST_F(ServiceCommandTest, TheForegroundRunStartsTheLoop) {
    Child child(tvtest::BinaryPath("tavrel-service"), {}, output_.Path());
    ASSERT_TRUE(WaitForText(LogPath(), kForeground, 30s));
    EXPECT_TRUE(WaitForText(LogPath(), "Starting", 30s));
    // The loop answers a reload request that another process sets.
    EventLoadConfig load;
    load.Set();
    EXPECT_TRUE(WaitForText(LogPath(), "Updating configuration", 30s)) << ReadFile(LogPath());
    // ... once: the loop resets the manual-reset event when it loads, and waits on it again.
    EXPECT_FALSE(load.IsSignalled());
    EXPECT_TRUE(WaitForWaiters(load, 1));
    EXPECT_EQ(CountIn(LogPath(), "Updating configuration"), 1u);
    child.Terminate();
}

}  // namespace
