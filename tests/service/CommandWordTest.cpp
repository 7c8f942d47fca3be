// The service program's command words and its start from a console, through the real program.
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include "common/Event.h"
#include "platform/paths/Root.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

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

// A configuration that is no readable regular file: a folder, a file its reader may not read (the
// program runs without the override of file permissions that root has), and a FIFO, which nobody
// writes, so that an open that waited would wait for good.
struct NotAFile {
    const char* kind;
    void (*make)(const std::filesystem::path& path);
    const char* error;
};

const NotAFile kNotAFile[] = {
    {"folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
     "is not a regular file and is not read"},
    {"mode 000",
     [](const std::filesystem::path& path) {
         std::ofstream(path) << "<config><queues></queues></config>";
         std::filesystem::permissions(path, std::filesystem::perms::none);
     },
     "cannot be read: Permission denied"},
    {"fifo", [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0660), 0); },
     "is not a regular file and is not read"},
};

std::vector<std::string> WithoutPermissionOverride(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--inh-caps=-dac_override,-dac_read_search",
                                         "--bounding-set=-dac_override,-dac_read_search", "--",
                                         tvtest::BinaryPath("tavrel-service").string()});
    return arguments;
}

const std::filesystem::path kSetpriv = "/usr/bin/setpriv";

TEST_F(ServiceCommandTest, NewCheckWithAConfigurationThatIsNoReadableFileFails) {
    const auto data = platform::paths::UnderRoot("/var/lib/Tavrel");
    std::filesystem::create_directories(data);
    for (const NotAFile& bad : kNotAFile) {
        SCOPED_TRACE(bad.kind);
        std::filesystem::remove(LogPath());
        std::filesystem::remove_all(data / "tvconfig.xml");
        bad.make(data / "tvconfig.xml");
        const auto started = std::chrono::steady_clock::now();
        Child child(kSetpriv, WithoutPermissionOverride({"newcheck"}), output_.Path());
        const auto code = child.WaitForExit(30s);
        std::printf("newcheck, configuration %s: exit %d after %lld ms\n", bad.kind, code.value_or(-1),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - started)
                                               .count()));
        if (!code) {
            ADD_FAILURE() << "newcheck hangs";
            continue;
        }
        EXPECT_NE(*code, 0);
        EXPECT_EQ(CountIn(LogPath(), (data / "tvconfig.xml").string() + " " + bad.error), 1u)
            << ReadFile(LogPath()) << child.Errors();
    }
}

// A reload that meets such a file says so once and keeps the accounts it ran with.
TEST_F(ServiceCommandTest, AReloadOfAConfigurationThatIsNoReadableFileKeepsTheAccounts) {
    const auto data = platform::paths::UnderRoot("/var/lib/Tavrel");
    std::filesystem::create_directories(data);
    // Whether or not the check gets anywhere, it starts with its connecting line.
    std::ofstream(data / "tvconfig.xml") << "<config><queues><pop3queue><name>Kept</name><server>127.0.0.1</server>"
                                            "<account>a</account><interval>60</interval></pop3queue></queues></config>";
    Child child(kSetpriv, WithoutPermissionOverride({}), output_.Path());
    ASSERT_TRUE(WaitForText(LogPath(), kForeground, 30s)) << child.Errors();
    EventLoadConfig load;
    EventCheckMail check;
    // The start has loaded the accounts once its loop checks them.
    check.Set();
    ASSERT_TRUE(WaitForText(LogPath(), "Connecting to account Kept", 30s)) << ReadFile(LogPath());
    std::size_t round = 1;
    for (const NotAFile& bad : kNotAFile) {
        SCOPED_TRACE(bad.kind);
        ++round;
        std::filesystem::remove_all(data / "tvconfig.xml");
        bad.make(data / "tvconfig.xml");
        const std::size_t before = CountIn(LogPath(), bad.error);
        load.Set();
        EXPECT_TRUE(WaitForText(LogPath(), bad.error, 30s, before + 1)) << ReadFile(LogPath());
        check.Set();
        EXPECT_TRUE(WaitForText(LogPath(), "Connecting to account Kept", 30s, round)) << ReadFile(LogPath());
        EXPECT_EQ(CountIn(LogPath(), bad.error), before + 1);
    }
    EXPECT_TRUE(child.Running());
    child.Terminate();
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
