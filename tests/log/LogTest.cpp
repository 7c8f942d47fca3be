#include "BuildVersion.h"
#include "common/Files.h"
#include "common/Log.h"
#include "ipc/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

std::tm Time(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LogLine, StampAndText) {
    struct Case {
        std::int32_t build;
        std::tm time;
        std::wstring text;
        std::wstring line;
    };
    const Case cases[] = {
        {57, Time(2012, 3, 5, 9, 4, 7), L"Finished", L"57 2012-03-05 09:04:07 Finished"},
        {0, Time(1999, 12, 31, 23, 59, 59), L"x", L"0 1999-12-31 23:59:59 x"},
        {1234, Time(2026, 1, 1, 0, 0, 0), L"", L"1234 2026-01-01 00:00:00 "},
        {-3, Time(812, 3, 5, 9, 4, 7), L"x", L"-3 0812-03-05 09:04:07 x"},
        {7, Time(12026, 10, 11, 12, 13, 14), L"x", L"7 12026-10-11 12:13:14 x"},
        // A caller's line end is dropped; breaks taken from mail cannot start a line of their own.
        {1, Time(2026, 1, 1, 0, 0, 0), L"Service already running, aborting\n", L"1 2026-01-01 00:00:00 Service already running, aborting"},
        {1, Time(2026, 1, 1, 0, 0, 0), L"Subject: a\r\n\tb\x1b[31m\x85\x2028z", L"1 2026-01-01 00:00:00 Subject: a  \tb [31m  z"},
        {1, Time(2026, 1, 1, 0, 0, 0), L"Gr\u00FC\u00DFe \u4E16", L"1 2026-01-01 00:00:00 Gr\u00FC\u00DFe \u4E16"},
        // A zero inside a value does not end the line early.
        {1, Time(2026, 1, 1, 0, 0, 0), std::wstring(L"Subject a\0b", 11), L"1 2026-01-01 00:00:00 Subject a b"},
        // The text is cut at its limit and says so; the limit itself is kept whole.
        {1, Time(2026, 1, 1, 0, 0, 0), std::wstring(Log::kMaxTextLength, L'x'),
         L"1 2026-01-01 00:00:00 " + std::wstring(Log::kMaxTextLength, L'x')},
        {1, Time(2026, 1, 1, 0, 0, 0), std::wstring(Log::kMaxTextLength + 7, L'x'),
         L"1 2026-01-01 00:00:00 " + std::wstring(Log::kMaxTextLength, L'x') + L" [cut, 7 more characters]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Log::FormatLine(c.build, c.time, c.text), c.line);
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Instance().SetClock([] { return Time(2012, 3, 5, 9, 4, 7); });
        path_ = PathFromWide(GetLogPath());
    }
    void TearDown() override { Log::Instance().SetClock(nullptr); }

    std::string Stamp() const { return std::to_string(platform::version::kBuild) + " 2012-03-05 09:04:07 "; }

    tvtest::TempRoot root_;
    std::filesystem::path path_;
};

TEST_F(LogFileTest, LinesAreAppendedWithCrLfAsUtf8) {
    Log::Instance().SendMsg(L"Starting");
    Log::Instance().SendMsg(std::wstring(L"Processing message Gr\u00FC\u00DFe \u4E16 from a@b"));
    EXPECT_EQ(ReadFile(path_), Stamp() + "Starting\r\n" + Stamp() + "Processing message Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\x96 from a@b\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(LogFileTest, FileBeginsAgainOnlyWhenLargerThanTheLimit) {
    for (const std::uintmax_t size : {Log::kMaxFileSize, Log::kMaxFileSize + 1}) {
        SCOPED_TRACE(size);
        std::filesystem::remove(path_);
        std::ofstream(path_, std::ios::binary) << std::string(size, 'x');
        Log::Instance().SendMsg(L"next");
        const std::string expectedLine = Stamp() + "next\r\n";
        const std::string content = ReadFile(path_);
        if (size == Log::kMaxFileSize) {
            EXPECT_EQ(content.size(), size + expectedLine.size());
            EXPECT_EQ(content.substr(size), expectedLine);
        } else {
            EXPECT_EQ(content, expectedLine);
        }
    }
}

// The file stays open between lines, yet a log moved away (rotation) or replaced by another
// program is let go: the next line goes to the file the path names.
TEST_F(LogFileTest, TheNextLineFollowsALogMovedAwayOrReplaced) {
    Log::Instance().SendMsg(L"first");
    std::filesystem::rename(path_, path_.string() + ".1");
    Log::Instance().SendMsg(L"second");
    EXPECT_EQ(ReadFile(path_.string() + ".1"), Stamp() + "first\r\n");
    EXPECT_EQ(ReadFile(path_), Stamp() + "second\r\n");

    const auto other = path_.string() + ".new";
    std::ofstream(other, std::ios::binary) << "other\r\n";
    std::filesystem::rename(other, path_);
    Log::Instance().SendMsg(L"third");
    EXPECT_EQ(ReadFile(path_), "other\r\n" + Stamp() + "third\r\n");
}

// The path is kept between lines, but a data folder that has gone is made again.
TEST_F(LogFileTest, ALineAfterTheDataFolderWentMakesItAgain) {
    Log::Instance().SendMsg(L"first");
    std::filesystem::remove_all(path_.parent_path());
    Log::Instance().SendMsg(L"second");
    EXPECT_EQ(ReadFile(path_), Stamp() + "second\r\n");
}

// A log file that cannot be written (full or read-only data folder) does not take the line from
// the standard output, which is the journal under systemd.
TEST_F(LogFileTest, FileFailureStillWritesTheLineToStandardOutput) {
    // A folder where the file should be makes the append fail, also for root.
    std::filesystem::create_directories(path_);
    testing::internal::CaptureStdout();
    Log::Instance().SendMsg(L"kept on the standard output");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, Stamp() + "kept on the standard output\nUnknown exception in Log::SendMsg\n");
    std::filesystem::remove(path_);
    Log::Instance().SendMsg(L"kept");
    EXPECT_EQ(ReadFile(path_), Stamp() + "kept\r\n");
}

// One huge value (a 1 MB subject) is one short line: the history before it stays.
TEST_F(LogFileTest, AHugeValueDoesNotStartTheFileAgain) {
    std::string history;
    for (int i = 0; i < 1000; ++i) history += Stamp() + "Finished\r\n";
    std::ofstream(path_, std::ios::binary) << history;
    Log::Instance().SendMsg(L"Processing message " + std::wstring(1'000'000, L's') + L" from a@b");
    Log::Instance().SendMsg(L"next");
    const std::string content = ReadFile(path_);
    ASSERT_EQ(content.substr(0, history.size()), history);
    EXPECT_LT(content.size(), history.size() + Log::kMaxTextLength + 200);
    EXPECT_NE(content.find(" [cut, 998028 more characters]\r\n"), std::string::npos);
    EXPECT_EQ(content.substr(content.size() - 6), "next\r\n");
}

TEST(LogProgram, WritesFileAndStandardOutputWithoutServingThePipe) {
    tvtest::TempRoot root;
    tvtest::ChildProcess writer(tvtest::TestProgram("log_writer").string(), {"Connecting to account a", "Finished"});
    const auto first = writer.ReadLine();
    const auto second = writer.ReadLine();
    EXPECT_EQ(writer.Wait(), 0);
    ASSERT_TRUE(first && second);
    const std::string prefix = std::to_string(platform::version::kBuild) + " ";
    EXPECT_EQ(first->substr(0, prefix.size()), prefix);
    EXPECT_EQ(first->substr(first->size() - 23), "Connecting to account a");
    EXPECT_EQ(ReadFile(PathFromWide(GetLogPath())), *first + "\r\n" + *second + "\r\n");
    EXPECT_FALSE(std::filesystem::exists(root.Path() / "run/tavrel/tavrelpipe.sock"))
        << "only the service serves the status pipe";
}

}  // namespace
