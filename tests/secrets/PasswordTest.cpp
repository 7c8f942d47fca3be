/*
 * Checks the password helpers: hex conversion, decoding of the legacy scrambled form, and
 * protection with a machine key kept under a temporary root. ProtectPassword creates a 32-byte key
 * file on first use, with mode 0640, and returns an even-length uppercase hex text that differs
 * from call to call. UnprotectPassword never creates the key and returns an empty string for any
 * text it cannot open, including blobs made with an earlier key. A key file of the wrong size
 * makes protection throw. A helper program shows that protected texts pass between processes in
 * both directions.
 */
#include "base/Exception.h"
#include "common/Password.h"
#include "ipc/ChildProcess.h"
#include "platform/paths/Root.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

TEST(Hex, BytesAndDigits) {
    const std::uint8_t bytes[] = {0x00, 0xAB, 0x7F};
    EXPECT_EQ(BytesToHex(bytes, 3), L"00AB7F");
    EXPECT_EQ(HexToBytes(L"00AB7F"), std::vector<std::uint8_t>(bytes, bytes + 3));
    EXPECT_EQ(HexToBytes(L"00ab7f"), std::vector<std::uint8_t>(bytes, bytes + 3));
    EXPECT_EQ(BytesToHex(bytes, 0), L"");
    // Odd length, non-hex digits, spaces and a 0x prefix all give an empty vector, the same result
    // as an empty input.
    for (const wchar_t* bad : {L"0", L"00A", L"0G", L"  ", L"0x00"}) EXPECT_TRUE(HexToBytes(bad).empty()) << bad;
}

TEST(LegacyPassword, EachCodeUnitIsUnscrambled) {
    const std::wstring clear = L"S3cret p\u00E4ss \u20AC \U0001F511";
    std::wstring scrambled;
    // The test builds the scrambled text itself. A unit below 0x10000 is XORed with the constant.
    // A wider character is split into a surrogate pair, each unit is XORed, and the pair is joined
    // back into one wchar_t.
    for (wchar_t c : clear) {
        // This branch is only taken where wchar_t holds values of 0x10000 and above.
        if (c >= 0x10000) {
            // Only the low 8 bits of each unit of the pair change.
            const wchar_t high = static_cast<wchar_t>((0xD800 + ((c - 0x10000) >> 10)) ^ kLegacyPasswordConstant);
            const wchar_t low = static_cast<wchar_t>((0xDC00 + ((c - 0x10000) & 0x3FF)) ^ kLegacyPasswordConstant);
            // For example, U+1F511 gives 0xF511 after subtracting 0x10000, which splits into high
            // 0xD83D (0x3D above 0xD800) and low 0xDD11 (0x111 above 0xDC00). The pair is rebuilt
            // from the XORed units by the same arithmetic in reverse.
            scrambled += static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
        } else {
            scrambled += static_cast<wchar_t>(c ^ kLegacyPasswordConstant);
        }
    }
    EXPECT_NE(scrambled, clear);
    EXPECT_EQ(DecodeLegacyPassword(scrambled), clear);
    EXPECT_EQ(DecodeLegacyPassword(L""), L"");
}

class PasswordTest : public ::testing::Test {
protected:
    std::filesystem::path KeyPath() const { return root_.Path() / "etc/tavrel/machine.key"; }
    tvtest::TempRoot root_;
};

TEST_F(PasswordTest, RoundTripOnThisMachine) {
    for (const std::wstring& password : {std::wstring(), std::wstring(L"secret"),
                                         std::wstring(L"p\u00E4ss w\u00F6rd \u20AC\U0001F511"), std::wstring(300, L'x')}) {
        const std::wstring stored = ProtectPassword(password);
        EXPECT_FALSE(stored.empty()) << "also an empty password has a protected form";
        EXPECT_EQ(stored.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
        // Each byte is two hex digits, so the length is even.
        EXPECT_EQ(stored.size() % 2, 0u);
        EXPECT_EQ(UnprotectPassword(stored), password);
    }
}

TEST_F(PasswordTest, SamePasswordGivesTwoDifferentTexts) {
    const std::wstring first = ProtectPassword(L"secret");
    const std::wstring second = ProtectPassword(L"secret");
    // The same input gives two different texts, and each one still decodes to the password.
    EXPECT_NE(first, second);
    EXPECT_EQ(UnprotectPassword(first), L"secret");
    EXPECT_EQ(UnprotectPassword(second), L"secret");
}

TEST_F(PasswordTest, MachineKeyIsMadeOnceReadableByOwnerAndGroup) {
    EXPECT_FALSE(std::filesystem::exists(KeyPath()));
    // A valid hex text read before any key exists gives an empty result, and no key file appears.
    EXPECT_EQ(UnprotectPassword(L"00AB7F"), L"") << "reading never makes a key";
    EXPECT_FALSE(std::filesystem::exists(KeyPath()));
    const std::wstring stored = ProtectPassword(L"secret");
    struct stat info {};
    ASSERT_EQ(::stat(KeyPath().c_str(), &info), 0);
    // Mode 0640 allows the owner to read and write, the group to read, and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(info.st_size, 32);
    ProtectPassword(L"other");
    // The second call reused the key; had it made a new one, the first blob would no longer
    // decode.
    EXPECT_EQ(UnprotectPassword(stored), L"secret") << "the key is not made again";
}

TEST_F(PasswordTest, TextsThatAreNotOurBlobsReadAsEmpty) {
    const std::wstring stored = ProtectPassword(L"secret");
    std::wstring flipped = stored;
    // Flipping the last hex digit changes the last byte of the blob.
    flipped[flipped.size() - 1] = flipped.back() == L'0' ? L'1' : L'0';
    // The inputs are an empty text, a short valid hex text, a blob cut by one byte, a flipped
    // blob, non-hex text, and a blob made odd in length.
    for (const std::wstring& text : {std::wstring(), std::wstring(L"00AB7F"), stored.substr(0, stored.size() - 2), flipped,
                                     std::wstring(L"not hex at all"), stored + L"0"})
        EXPECT_EQ(UnprotectPassword(text), L"") << text;
}

TEST_F(PasswordTest, BlobOfAnotherMachineReadsAsEmpty) {
    const std::wstring stored = ProtectPassword(L"secret");
    // Removing the key and protecting again creates a new key. The old blob then reads as empty
    // rather than throwing.
    std::filesystem::remove(KeyPath());
    ProtectPassword(L"makes a new key");
    EXPECT_EQ(UnprotectPassword(stored), L"");
}

TEST_F(PasswordTest, KeyFileOfTheWrongSizeIsRefused) {
    ProtectPassword(L"makes the key");
    for (std::size_t size : {31u, 33u}) {
        // Overwrites the key with one byte too few and one byte too many. Unlike a failed read,
        // protection throws an exception here.
        std::ofstream(KeyPath(), std::ios::binary | std::ios::trunc) << std::string(size, 'k');
        EXPECT_THROW(ProtectPassword(L"secret"), Exception) << size << " bytes";
    }
}

TEST_F(PasswordTest, AnotherProcessReadsWhatThisOneStored) {
    const std::string tool = tvtest::TestProgram("password_tool").string();
    const std::wstring stored = ProtectPassword(L"shared secret");
    // The stored text is hex ASCII, so narrowing each wide character to a char keeps it exact.
    tvtest::ChildProcess reader(tool, {"unprotect", std::string(stored.begin(), stored.end())});
    EXPECT_EQ(reader.ReadLine(), "shared secret");
    EXPECT_EQ(reader.Wait(), 0);

    tvtest::ChildProcess writer(tool, {"protect", "from the manager"});
    const auto theirs = writer.ReadLine();
    // ReadLine gives an optional value, and this stops the test before an absent line is
    // dereferenced.
    ASSERT_TRUE(theirs.has_value());
    EXPECT_EQ(UnprotectPassword(std::wstring(theirs->begin(), theirs->end())), L"from the manager");
}

}  // namespace
