#include "common/SerialNumber.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class SerialNumberTest : public ::testing::Test {
protected:
    std::filesystem::path Key() const { return root_.Path() / "var/lib/tavrel-registry/Software/Kestrane/Tavrel 2"; }
    void MakeKey() const { std::filesystem::create_directories(Key()); }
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
    SetSerialNumber(5);
    EXPECT_EQ(GetSerialNumberText(), L"0");
    EXPECT_FALSE(std::filesystem::exists(Key())) << "the program never creates the key";
}

TEST_F(SerialNumberTest, MissingValueIsCreatedByTheFirstWrite) {
    MakeKey();
    for (int i = 0; i < 3; ++i) NextSerialNumber();
    EXPECT_EQ(GetSerialNumberText(), L"3");
    EXPECT_EQ(ReadValue(), "3\n");
}

TEST_F(SerialNumberTest, CounterWrapsToZero) {
    MakeKey();
    SetSerialNumber(4294967294u);
    NextSerialNumber();
    EXPECT_EQ(GetSerialNumberText(), L"4294967295");
    NextSerialNumber();
    EXPECT_EQ(GetSerialNumber(), 0u);
}

TEST_F(SerialNumberTest, ValueThatIsNotANumberReadsAsZero) {
    MakeKey();
    for (const char* content : {"", "abc", "-1", "4294967296", "12 34"}) {
        WriteValue(content);
        EXPECT_EQ(GetSerialNumber(), 0u) << content;
    }
    WriteValue("41");
    NextSerialNumber();
    EXPECT_EQ(GetSerialNumber(), 42u);
}

}  // namespace
