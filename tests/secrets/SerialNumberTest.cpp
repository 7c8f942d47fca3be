/*
 * Checks the serial-number counter stored as a text value file in a key directory under a
 * temporary root. Without the key directory every read gives 0 and writes do nothing. With it, the
 * first write creates the value file, which holds the decimal number and a newline, and the
 * counter wraps from 4294967295 to 0. A value that is not a plain number in range reads as 0.
 * Writes never go through a symbolic link or replace a directory, and advances made at once from
 * several threads are all counted.
 */
#include "common/SerialNumber.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

class SerialNumberTest : public ::testing::Test {
protected:
    std::filesystem::path Key() const { return root_.Path() / "var/lib/tavrel-registry/Software/Kestrane/Tavrel 2"; }
    void MakeKey() const { std::filesystem::create_directories(Key()); }
    // Writes the content as given, with no newline, so that malformed values can be set up.
    void WriteValue(const std::string& content) const { std::ofstream(Key() / "SerialNumber") << content; }
    std::string ReadValue() const {
        std::ifstream in(Key() / "SerialNumber");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    tvtest::TempRoot root_;
};

TEST_F(SerialNumberTest, WithoutTheKeyTheCounterIsZeroAndStaysZero) {
    EXPECT_EQ(GetSerialNumber(), 0u);
    EXPECT_EQ(GetSerialNumberText(), L"0");
    NextSerialNumber();
    // Neither advancing nor setting creates the key, so the text stays "0".
    SetSerialNumber(5);
    EXPECT_EQ(GetSerialNumberText(), L"0");
    EXPECT_FALSE(std::filesystem::exists(Key())) << "the program never creates the key";
}

TEST_F(SerialNumberTest, MissingValueIsCreatedByTheFirstWrite) {
    MakeKey();
    for (int i = 0; i < 3; ++i) NextSerialNumber();
    EXPECT_EQ(GetSerialNumberText(), L"3");
    // Three advances from a missing value give 3, stored as the digits and a newline.
    EXPECT_EQ(ReadValue(), "3\n");
}

TEST_F(SerialNumberTest, CounterWrapsToZero) {
    MakeKey();
    // 4294967294 is one below the 32-bit maximum: the first advance reaches 4294967295 and the
    // second wraps to 0.
    SetSerialNumber(4294967294u);
    NextSerialNumber();
    EXPECT_EQ(GetSerialNumberText(), L"4294967295");
    NextSerialNumber();
    EXPECT_EQ(GetSerialNumber(), 0u);
    EXPECT_EQ(ReadValue(), "0\n") << "the shorter value leaves nothing of the longer one behind";
}

TEST_F(SerialNumberTest, ValueIsNeverWrittenThroughALinkOrIntoAnotherKindOfFile) {
    MakeKey();
    const auto target = root_.Path() / "elsewhere";
    std::ofstream(target) << "7\n";
    // The value is a link to a file holding 7. Reads through it give 0, and the target keeps its
    // 7.
    std::filesystem::create_symlink(target, Key() / "SerialNumber");
    SetSerialNumber(9);
    NextSerialNumber();
    EXPECT_EQ(GetSerialNumber(), 0u) << "a link is no value";
    std::ifstream in(target);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "7");

    std::filesystem::remove(Key() / "SerialNumber");
    // A directory takes the place of the value. It stays a directory, and reads give 0.
    std::filesystem::create_directory(Key() / "SerialNumber");
    SetSerialNumber(9);
    NextSerialNumber();
    EXPECT_TRUE(std::filesystem::is_directory(Key() / "SerialNumber"));
    EXPECT_EQ(GetSerialNumber(), 0u);
}

TEST_F(SerialNumberTest, ValueThatIsNotANumberReadsAsZero) {
    MakeKey();
    // An empty value, letters, a negative number, 4294967296 (one past the 32-bit maximum) and two
    // numbers with a space between all read as 0.
    for (const char* content : {"", "abc", "-1", "4294967296", "12 34"}) {
        WriteValue(content);
        EXPECT_EQ(GetSerialNumber(), 0u) << content;
    }
    WriteValue("abc");
    // An unreadable value counts as 0, so the advance writes 1; from 41 the advance gives 42.
    NextSerialNumber();
    EXPECT_EQ(ReadValue(), "1\n");
    WriteValue("41");
    NextSerialNumber();
    EXPECT_EQ(GetSerialNumber(), 42u);
}

// Each advance reads and writes under one hold of the lock: writers at once lose no step.
TEST_F(SerialNumberTest, AdvancesMadeAtOnceAreAllCounted) {
    MakeKey();
    std::vector<std::thread> writers;
    // Four threads each advance 100 times, so all 400 steps must show in the final value.
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([] {
            for (int i = 0; i < 100; ++i) NextSerialNumber();
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(GetSerialNumber(), 400u);
}

}  // namespace
