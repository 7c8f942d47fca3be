// The run-a-program action starting a real program, tv_argv, which records its arguments.
#include "common/actions/ActionRunProgram.h"
#include "base/Exception.h"
#include "base/Strings.h"
#include "message/MessageSupport.h"
#include "platform/process/ChildProcess.h"
#include "service/accounts/Config.h"
#include "support/Eventually.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

namespace {

class RunProgramTest : public ::testing::Test {
protected:
    // Runs tv_argv with "FILE CODE DELAY_MS " + parameters on a message with that subject.
    void Run(const std::string& code, int delayMs, const std::wstring& parameters, std::int32_t timeout = 60,
             const std::string& subject = "Order 7") {
        RunProgramSettings settings;
        settings.program = ToWide(tvtest::TestProgram("tv_argv").string());
        settings.parameters = ToWide(ArgsFile().string()) + L" " + ToWide(code) + L" " + std::to_wstring(delayMs) + L" " + parameters;
        settings.timeout = timeout;
        RunAction(settings, subject);
    }

    void RunAction(const RunProgramSettings& settings, const std::string& subject = "Order 7") {
        RunProgram action(settings);
        auto message = tvtest::ParseText("From: Alice <alice@example.org>\r\nTo: bob@example.com\r\nSubject: " + subject +
                                         "\r\n\r\nbody\r\n");
        std::shared_ptr<MailProtocol> protocol;
        action.Run(message, protocol, config_);
    }

    std::filesystem::path ArgsFile() const { return dir_.Path() / "argv"; }

    std::vector<std::string> Arguments() const {
        std::vector<std::string> arguments;
        const std::string text = servicetest::ReadFile(ArgsFile());
        for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
            arguments.push_back(text.substr(start, end - start));
        }
        return arguments;
    }

    std::string Program() const { return tvtest::TestProgram("tv_argv").string(); }

    tvtest::TempRoot root_;
    tvtest::TempDir dir_;
    Config config_;
};

// The literal text is split; a value stays inside its argument whatever quotes or spaces it holds,
// and one standing alone is an argument even when empty.
TEST_F(RunProgramTest, ValuesStayInsideTheirArguments) {
    Run("0", 0, L"--subject ? subject ? \"quoted ? subject ?!\" x? subject ?y ? date ? last", 60, "a\" --x  \"b");
    EXPECT_THAT(Arguments(), ElementsAre("--subject", "a\" --x  \"b", "quoted a\" --x  \"b!", "xa\" --x  \"by", "", "last"));
    EXPECT_THAT(servicetest::LogTexts(), IsEmpty());
}

// The exit code and a signal fail nothing and are logged once. The wait is long enough for a
// sanitized child on a loaded machine; the clamping of short time-outs has its own table below.
TEST_F(RunProgramTest, ExitCodeAndSignalAreLoggedAndFailNothing) {
    Run("3", 200, L"? subject ?");
    Run("-9", 0, L"");
    Run("0", 0, L"");
    EXPECT_THAT(servicetest::LogTexts(), ElementsAre("Program " + Program() + " ended with exit code 3",
                                                     "Program " + Program() + " was ended by signal 9"));
}

TEST_F(RunProgramTest, ProgramPastTheTimeOutKeepsRunningAndIsReapedLater) {
    const auto start = std::chrono::steady_clock::now();
    Run("0", 3000, L"", 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2900ms);
    EXPECT_FALSE(std::filesystem::exists(ArgsFile().string() + ".done"));
    EXPECT_EQ(platform::process::AbandonedChildren(), 1u);
    EXPECT_TRUE(tvtest::Eventually([&] { return std::filesystem::exists(ArgsFile().string() + ".done"); }));
    EXPECT_TRUE(tvtest::Eventually([] { return platform::process::AbandonedChildren() == 0; }));
    EXPECT_THAT(servicetest::LogTexts(), IsEmpty());
}

TEST_F(RunProgramTest, TimeOutIsClampedToTheEditorsRange) {
    struct Case {
        std::int32_t stored;
        std::chrono::milliseconds wait;
    };
    for (const Case& c : {Case{0, 1000ms}, Case{-5, 1000ms}, Case{1000000000, 86400000ms}, Case{60, 60000ms},
                          Case{INT32_MIN, 1000ms}, Case{INT32_MAX, 86400000ms}}) {
        EXPECT_EQ(RunProgram::WaitTime(c.stored), c.wait) << c.stored;
    }
}

// A program that cannot be started fails with the system's error at line 725. A missing or
// non-executable program is a setting, not the environment: the next action still runs.
TEST_F(RunProgramTest, ProgramThatCannotStartFails) {
    const auto notExecutable = dir_.Path() / "notes.txt";
    std::ofstream(notExecutable) << "text";
    chmod(notExecutable.c_str(), 0644);
    struct Case {
        std::filesystem::path program;
        std::uint32_t code;
    };
    for (const Case& c : {Case{dir_.Path() / "missing-program", 2u}, Case{"tavrel-no-such-program", 2u}, Case{notExecutable, 13u}}) {
        RunProgramSettings settings;
        settings.program = ToWide(c.program.string());
        try {
            RunAction(settings);
            ADD_FAILURE() << c.program;
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetCode(), c.code) << c.program;
            EXPECT_THAT(e.GetMessage(), EndsWith(L" " + std::to_wstring(c.code) + L" (725 actions)")) << c.program;
            EXPECT_EQ(e.GetKind(), platform::FailureKind::Work) << c.program;
        }
    }
}

}  // namespace
