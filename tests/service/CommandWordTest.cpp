// The service program's command words and its start from a console, through the real program.
#include "support/JobOnTerminal.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include "base/Strings.h"
#include "common/Event.h"
#include "common/Password.h"
#include "platform/paths/Root.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using namespace servicetest;

constexpr const char* kForeground = "Running Tavrel in the foreground.";

// What a command line does: runs its command and ends, is refused with the usage (exit code 2,
// nothing started), or starts the service (no command word at all).
enum class Outcome { Command, Refused, Service };

struct CommandCase {
    std::vector<std::string> arguments;
    Outcome outcome;
    std::string refusal = {};  // the line before the usage, without "tavrel-service: "
};

class CommandWordTest : public ::testing::TestWithParam<CommandCase> {
protected:
    tvtest::TempRoot root_;
    tvtest::TempDir output_;
};

const std::vector<std::string> kUsageLines = {
    "Usage: tavrel-service [COMMAND]",
    "  print FILE PRINTER     print an HTML file (UTF-8, or Latin-1) on a printer as one job",
    "  printeml FILE PRINTER  print a saved message (.eml): its body, then its attachments",
    "  newcheck               forget every handled message and check every account once",
    "  purge                  compact the database of handled messages",
    "  password               read a password from standard input and print its protected form",
    "  help                   show this text (also --help)",
};

void ExpectUsage(const std::string& text) {
    for (const auto& line : kUsageLines) EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << "\n" << text;
}

// A form that matches runs its command and ends. A typo, a missing or an extra argument starts
// nothing: the program says why and how it is used, and ends with 2 without writing a log. Only a
// line without a command word starts the service, which from a console runs in the foreground until
// it is ended from outside.
TEST_P(CommandWordTest, RunsTheCommandOnlyForItsExactForm) {
    const auto& param = GetParam();
    Child child(tvtest::BinaryPath("tavrel-service"), param.arguments, output_.Path());
    switch (param.outcome) {
    case Outcome::Command: {
        const auto code = child.WaitForExit(30s);
        ASSERT_TRUE(code.has_value()) << "the command did not end";
        EXPECT_EQ(child.Output().find(kForeground), std::string::npos);
        break;
    }
    case Outcome::Refused:
        EXPECT_EQ(child.WaitForExit(30s), 2);
        EXPECT_EQ(child.Output(), "");
        EXPECT_EQ(child.Errors().rfind("tavrel-service: " + param.refusal + "\nUsage: ", 0), 0u) << child.Errors();
        ExpectUsage(child.Errors());
        EXPECT_FALSE(std::filesystem::exists(LogPath())) << ReadFile(LogPath());
        break;
    case Outcome::Service:
        // The line reaches the log file before the standard output: wait for the later one.
        EXPECT_TRUE(WaitForText(child.OutputPath(), kForeground, 30s)) << child.Output() << child.Errors();
        EXPECT_EQ(CountIn(LogPath(), kForeground), 1u);
        EXPECT_TRUE(child.Running());
        child.Terminate();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandWordTest,
    ::testing::Values(
        CommandCase{{"purge"}, Outcome::Command}, CommandCase{{"newcheck"}, Outcome::Command},
        CommandCase{{"print", "/nonexistent/page.html", "Printer"}, Outcome::Command},
        CommandCase{{"printeml", "/nonexistent/mail.eml", "Printer"}, Outcome::Command},
        CommandCase{{"password"}, Outcome::Command}, CommandCase{{}, Outcome::Service},
        CommandCase{{"newchek"}, Outcome::Refused, "unknown command word \"newchek\""},
        CommandCase{{"Print", "/nonexistent/page.html", "Printer"}, Outcome::Refused, "unknown command word \"Print\""},
        CommandCase{{"PURGE"}, Outcome::Refused, "unknown command word \"PURGE\""},
        CommandCase{{""}, Outcome::Refused, "unknown command word \"\""},
        CommandCase{{"-h"}, Outcome::Refused, "unknown command word \"-h\""},
        CommandCase{{"print", "/nonexistent/page.html"}, Outcome::Refused, "print takes FILE PRINTER"},
        CommandCase{{"print", "/nonexistent/page.html", "Printer", "extra"}, Outcome::Refused,
                    "print takes FILE PRINTER"},
        CommandCase{{"printeml", "/nonexistent/mail.eml"}, Outcome::Refused, "printeml takes FILE PRINTER"},
        CommandCase{{"purge", "now"}, Outcome::Refused, "purge takes no arguments"},
        CommandCase{{"newcheck", "all"}, Outcome::Refused, "newcheck takes no arguments"},
        CommandCase{{"help", "print"}, Outcome::Refused, "help takes no arguments"}));

// The program run without the override of file permissions that root has.
std::vector<std::string> WithoutPermissionOverride(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--inh-caps=-dac_override,-dac_read_search",
                                         "--bounding-set=-dac_override,-dac_read_search", "--",
                                         tvtest::BinaryPath("tavrel-service").string()});
    return arguments;
}

const std::filesystem::path kSetpriv = "/usr/bin/setpriv";

class ServiceCommandTest : public ::testing::Test {
protected:
    tvtest::TempRoot root_;
    tvtest::TempDir output_;
};

// help and --help show every command word, one a line, on the standard output and start nothing.
TEST_F(ServiceCommandTest, HelpShowsEveryCommandWord) {
    for (const std::string word : {"help", "--help"}) {
        SCOPED_TRACE(word);
        Child child(tvtest::BinaryPath("tavrel-service"), {word}, output_.Path());
        EXPECT_EQ(child.WaitForExit(30s), 0);
        EXPECT_EQ(child.Output().rfind("Usage: tavrel-service [COMMAND]\n", 0), 0u) << child.Output();
        ExpectUsage(child.Output());
        EXPECT_EQ(child.Errors(), "");
        EXPECT_FALSE(std::filesystem::exists(LogPath()));
    }
}

// The password read from the standard input comes out protected with the machine key, one line on
// the standard output, which reads back as that password; the password itself shows nowhere.
TEST_F(ServiceCommandTest, PasswordPrintsTheProtectedFormOfTheLineRead) {
    const std::pair<std::string, std::wstring> cases[] = {
        {"s3cret pass\n", L"s3cret pass"},
        {"s3cret pass\r\nnext line\n", L"s3cret pass"},
        {"no line end", L"no line end"},
        {"gr\xc3\xbc\xc3\x9f dich\n", L"gr\u00fc\u00df dich"},
        {"\n", L""},
    };
    for (const auto& [input, password] : cases) {
        SCOPED_TRACE(input);
        const auto file = output_.Path() / "input";
        std::ofstream(file, std::ios::binary) << input;
        Child child(tvtest::BinaryPath("tavrel-service"), {"password"}, output_.Path(), file);
        EXPECT_EQ(child.WaitForExit(30s), 0) << child.Errors();
        const std::string out = child.Output();
        ASSERT_FALSE(out.empty());
        ASSERT_EQ(out.back(), '\n');
        const std::string line = out.substr(0, out.size() - 1);
        EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF"), std::string::npos) << line;
        EXPECT_EQ(UnprotectPassword(ToWide(line, CP_UTF8)), password);
        EXPECT_EQ(child.Errors(), "");
        EXPECT_FALSE(std::filesystem::exists(LogPath()));
    }
}

// An input that ends before anything was typed (Ctrl-D at the prompt, an empty file) gives no
// password line: the empty password it would stand for is one nobody typed.
TEST_F(ServiceCommandTest, PasswordOfAnEmptyInputFails) {
    const auto file = output_.Path() / "input";
    std::ofstream(file, std::ios::binary) << "";
    Child child(tvtest::BinaryPath("tavrel-service"), {"password"}, output_.Path(), file);
    const auto code = child.WaitForExit(30s);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_EQ(child.Output(), "");
    EXPECT_EQ(child.Errors(), "tavrel-service: cannot read the password: the input ended before a line\n");

    tvtest::JobOnTerminal job(tvtest::BinaryPath("tavrel-service"), {"password"});
    ASSERT_TRUE(job.WaitForText("Password: ", 30s)) << job.Shown();
    job.Type("\x04");
    const auto status = job.NextStatus(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << *status;
    EXPECT_TRUE(job.WaitForText("the input ended before a line", 5s)) << job.Shown();
    EXPECT_TRUE(job.Echoing());
}

// A machine key that cannot be read is said on the standard error, with nothing on the output.
TEST_F(ServiceCommandTest, PasswordWithoutTheMachineKeyFails) {
    const auto key = platform::paths::UnderRoot("/etc/tavrel/machine.key");
    std::filesystem::create_directories(key.parent_path());
    std::ofstream(key) << std::string(32, 'k');
    std::filesystem::permissions(key, std::filesystem::perms::none);
    const auto file = output_.Path() / "input";
    std::ofstream(file) << "secret\n";
    Child child(kSetpriv, WithoutPermissionOverride({"password"}), output_.Path(), file);
    const auto code = child.WaitForExit(30s);
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_EQ(child.Output(), "");
    EXPECT_EQ(child.Errors().rfind("tavrel-service: cannot protect the password with the machine key: Permission denied", 0),
              0u)
        << child.Errors();
    EXPECT_EQ(child.Errors().find("secret"), std::string::npos);
}

// Asked at a terminal, the password is not echoed, and the terminal echoes again however the
// command ends: a key or a signal that ends it leaves the terminal as it was; one that stops it
// (Ctrl-Z) gives the echo back to the shell until the job goes on, which asks again.
struct Interruption {
    const char* name;
    std::string keys;  // typed at the prompt; empty: the signal comes from outside
    int signal;
};

void PrintTo(const Interruption& interruption, std::ostream* out) { *out << interruption.name; }

class PasswordAtATerminalTest : public ::testing::TestWithParam<Interruption> {
protected:
    tvtest::TempRoot root_;
};

TEST_P(PasswordAtATerminalTest, AnInterruptionLeavesTheTerminalEchoing) {
    const auto& param = GetParam();
    tvtest::JobOnTerminal job(tvtest::BinaryPath("tavrel-service"), {"password"});
    ASSERT_TRUE(job.WaitForText("Password: ", 30s)) << job.Shown();
    EXPECT_FALSE(job.Echoing());
    if (param.keys.empty()) {
        job.Signal(param.signal);
    } else {
        job.Type(param.keys);
    }
    const auto status = job.NextStatus(30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == param.signal) << *status;
    EXPECT_TRUE(job.Echoing());
}

INSTANTIATE_TEST_SUITE_P(Ways, PasswordAtATerminalTest,
                         ::testing::Values(Interruption{"CtrlC", "\x03", SIGINT},
                                           Interruption{"CtrlCAfterSomeKeys", "sec\x03", SIGINT},
                                           Interruption{"Terminated", "", SIGTERM},
                                           Interruption{"HungUp", "", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceCommandTest, PasswordStoppedAndContinuedAtATerminalAsksAgain) {
    tvtest::JobOnTerminal job(tvtest::BinaryPath("tavrel-service"), {"password"});
    ASSERT_TRUE(job.WaitForText("Password: ", 30s)) << job.Shown();
    job.Type("half");
    job.Type("\x1a");
    const auto stopped = job.NextStatus(30s);
    ASSERT_TRUE(stopped.has_value());
    ASSERT_TRUE(WIFSTOPPED(*stopped) && WSTOPSIG(*stopped) == SIGTSTP) << *stopped;
    EXPECT_TRUE(job.Echoing());

    job.Signal(SIGCONT);
    ASSERT_TRUE(job.WaitForText("Password: ", 30s, 2)) << job.Shown();
    EXPECT_FALSE(job.Echoing());
    job.Type("s3cret\n");
    const auto ended = job.NextStatus(30s);
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << *ended;
    EXPECT_TRUE(job.Echoing());
    // The line after the second prompt is the protected form of what was typed after it.
    job.WaitForText("\n", 5s, 3);
    const std::string shown = job.Shown();
    EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("half"), std::string::npos) << shown;
    const auto start = shown.rfind("Password: ") + std::string("Password: ").size();
    std::string line = shown.substr(start);
    std::erase(line, '\r');
    std::erase(line, '\n');
    EXPECT_EQ(UnprotectPassword(ToWide(line, CP_UTF8)), L"s3cret") << shown;
}

TEST_F(ServiceCommandTest, PurgeAnnouncesItselfOnTheStandardOutput) {
    Child child(tvtest::BinaryPath("tavrel-service"), {"purge"}, output_.Path());
    EXPECT_EQ(child.WaitForExit(30s), 0);
    EXPECT_EQ(child.Output(), "Purging database\n");
}

// A file that cannot be read is named with the system's reason, and the system's code (ENOENT 2,
// EISDIR 21) is the exit code: "print" says so on the standard error, "printeml" in the log (where
// the text also places the failure, at line 99 or 115).
TEST_F(ServiceCommandTest, PrintAndPrintEmlOfAFileThatCannotBeReadNameItAndFail) {
    const std::string missing = "/nonexistent/page.html";
    const std::string folder = output_.Path().string();
    Child print(tvtest::BinaryPath("tavrel-service"), {"print", missing, "Printer"}, output_.Path());
    EXPECT_EQ(print.WaitForExit(30s), 2);
    EXPECT_EQ(print.Errors(), "Error opening file " + missing + ": No such file or directory\n");
    Child printFolder(tvtest::BinaryPath("tavrel-service"), {"print", folder, "Printer"}, output_.Path());
    EXPECT_EQ(printFolder.WaitForExit(30s), 21);
    EXPECT_EQ(printFolder.Errors(), "Error opening file " + folder + ": Is a directory\n");

    Child eml(tvtest::BinaryPath("tavrel-service"), {"printeml", "/nonexistent/mail.eml", "Printer"}, output_.Path());
    EXPECT_EQ(eml.WaitForExit(30s), 2);
    EXPECT_EQ(CountIn(LogPath(), " Cannot read /nonexistent/mail.eml: No such file or directory 2 (99 service)"), 1u)
        << ReadFile(LogPath());
    Child emlFolder(tvtest::BinaryPath("tavrel-service"), {"printeml", folder, "Printer"}, output_.Path());
    EXPECT_EQ(emlFolder.WaitForExit(30s), 21);
    EXPECT_EQ(CountIn(LogPath(), " Cannot read " + folder + ": Is a directory 21 (115 service)"), 1u)
        << ReadFile(LogPath());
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

// After its start the service says when it checks each account first, or that it has none.
TEST_F(ServiceCommandTest, TheStartSaysWhenEachAccountIsCheckedNext) {
    const auto data = platform::paths::UnderRoot("/var/lib/Tavrel");
    std::filesystem::create_directories(data);
    {
        Child child(tvtest::BinaryPath("tavrel-service"), {}, output_.Path());
        EXPECT_TRUE(WaitForText(LogPath(), "No account to check: " + (data / "tvconfig.xml").string() + " holds none",
                                30s))
            << ReadFile(LogPath());
        child.Terminate();
    }
    std::ofstream(data / "tvconfig.xml") << "<config><queues>"
                                            "<imapqueue><name>Office</name><interval>1</interval></imapqueue>"
                                            "<pop3queue><name>Shop</name><interval>15</interval></pop3queue>"
                                            "</queues></config>";
    Child child(tvtest::BinaryPath("tavrel-service"), {}, output_.Path());
    EXPECT_TRUE(WaitForText(LogPath(), "Next check of Shop in 15 minutes", 30s)) << ReadFile(LogPath());
    EXPECT_EQ(CountIn(LogPath(), "Next check of Office in 1 minute\r\n"), 1u) << ReadFile(LogPath());
    child.Terminate();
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
