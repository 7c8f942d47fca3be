/*
 * Checks the MD5 class three ways: against known digests, against the same input split across
 * several update calls, and against out-of-order calls. Out-of-order calls must be reported on
 * standard error and otherwise ignored. Digest is the usual update, finalize, hex_digest sequence,
 * and AllBytes builds input covering every byte value.
 */
#include "common/MD5.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The order matters: the misuse test shows hex_digest returns an empty string until finalize has
// run.
std::string Digest(const std::string& input) {
    MD5 md5;
    md5.update(input);
    md5.finalize();
    return md5.hex_digest();
}

// Three rounds of 0 to 255 give 768 bytes, which is twelve full 64-byte blocks. Bytes above 127
// become negative chars here, so the class must treat them as unsigned.
std::string AllBytes() {
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

}  // namespace

TEST(MD5, KnownDigests) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        // RFC 1321 test suite
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // the boundaries of the final fill
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        // every byte value, high bit included
        {AllBytes(), "e6899eaaf06fd702f3ed3f988eb19362"},
    };
    // The failure message gives the size rather than the input, because inputs such as AllBytes
    // would not print legibly.
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(Digest(input), expected) << "input of " << input.size() << " bytes";
    }
    // The free function returns a wide string, so the expected value carries the L prefix.
    EXPECT_EQ(MD5HexDigest("abc"), L"900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5, PiecewiseUpdatesGiveTheSameDigest) {
    // 200 bytes is three full 64-byte blocks plus 8 bytes left over.
    const std::string input = AllBytes().substr(0, 200);
    const std::string whole = Digest(input);
    // split runs 0, 7, ..., 196, and second runs from split in steps of 61. This gives three
    // pieces, any of which may be empty (split 0, or second equal to 200), with boundaries at many
    // offsets within a block.
    for (std::size_t split = 0; split <= input.size(); split += 7) {
        for (std::size_t second = split; second <= input.size(); second += 61) {
            MD5 md5;
            md5.update(std::string_view(input).substr(0, split));
            md5.update(std::string_view(input).substr(split, second - split));
            md5.update(std::string_view(input).substr(second));
            md5.finalize();
            ASSERT_EQ(md5.hex_digest(), whole) << split << " " << second;
        }
    }
}

TEST(MD5, MisuseIsReportedAndChangesNothing) {
    MD5 md5;
    md5.update("abc");
    testing::internal::CaptureStderr();
    // Reading before finalizing returns an empty string and produces the first message.
    EXPECT_EQ(md5.hex_digest(), "");
    md5.finalize();
    // Refused: the digest checked at the end is still that of "abc" alone.
    md5.update("more");
    md5.finalize();
    // The first finalize is the valid one and prints nothing, so exactly three messages are
    // expected, in call order.
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors,
              "MD5::hex_digest:  Can't get digest if you haven't finalized the digest!\n"
              "MD5::update:  Can't update a finalized digest!\n"
              "MD5::finalize:  Already finalized this digest!\n");
    EXPECT_EQ(md5.hex_digest(), "900150983cd24fb0d6963f7d28e17f72");
}
