/*
 * Feeds Message broken input and checks that parsing and every accessor either succeed or throw
 * Exception, never anything else. The input includes deep multipart and message/rfc822 nesting,
 * truncations, random bytes, a missing boundary, NUL bytes and too many parts. UseFully drives
 * each accessor over each part, and NestedMultiparts builds the deep container text. The
 * part-limit test also reads the log through the test environment to find its single line. It then
 * saves the message to show the unread parts are still written out.
 */
#include "MessageSupport.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "common/Files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

using tvtest::MessageFixture;
using tvtest::ParseText;

namespace {

// Everything a rule or an action may ask of a message; malformed input may throw Exception
// but nothing else.
void UseFully(const std::string& raw) {
    // Only Exception is caught, so any other exception escapes and fails the test that called
    // UseFully.
    try {
        auto message = ParseText(raw);
        message->GetKey();
        for (std::int32_t i = 0; i < message->GetPartCount(); ++i) {
            message->SelectPart(i);
            message->GetContentType();
            message->GetContentDisposition();
            message->GetPartFileName();
            message->IsAttachment();
            message->IsUtf8();
            message->GetBodyText();
        }
        message->GetBodyHtml();
        // SetHeader comes last, on a message whose headers and parts have all been read.
        message->SetHeader(L"QueueName", L"q");
    } catch (const Exception&) {
    }
}

// For depth 2 this gives a b0 container with one part that opens a b1 container holding the
// text/plain part "innermost"; no closing delimiters are written at any depth.
std::string NestedMultiparts(int depth) {
    std::string raw = "Subject: deep\r\nContent-Type: multipart/mixed; boundary=b0\r\n\r\n";
    for (int i = 1; i < depth; ++i) {
        raw += "--b" + std::to_string(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n";
    }
    raw += "--b" + std::to_string(depth - 1) + "\r\nContent-Type: text/plain\r\n\r\ninnermost\r\n";
    return raw;
}

}  // namespace

TEST(MessageMalformed, AbsurdMultipartNestingIsCutOff) {
    const std::string raw = NestedMultiparts(5000);
    auto message = ParseText(raw);
    // More than ten parts shows the parser did descend several levels before stopping.
    EXPECT_GT(message->GetPartCount(), 10);
    EXPECT_LT(message->GetPartCount(), 5000);  // the parser stops descending at its nesting limit
    message->GetBodyHtml();
    UseFully(raw);
}

TEST(MessageMalformed, AbsurdlyNestedAttachedMessages) {
    std::string raw;
    // Each level is a header block that ends in a blank line and declares the rest of the text to
    // be an attached message.
    for (int i = 0; i < 5000; ++i) raw += "Subject: level " + std::to_string(i) + "\r\nContent-Type: message/rfc822\r\n\r\n";
    raw += "Subject: innermost\r\n\r\nbody\r\n";
    auto message = ParseText(raw);
    EXPECT_EQ(message->GetHeader(L"Subject"), L"level 0");
    UseFully(raw);
    tvtest::TempDir dir;
    message->SaveToFile((dir.Path() / "deep.eml").wstring());
    // Both saves must finish without throwing on the deep nesting.
    message->SavePartToFile((dir.Path() / "deep-part.eml").wstring());
}

TEST(MessageMalformed, EveryTruncationOfAMultipartMessage) {
    const std::string raw = MessageFixture("related.eml");
    // A step of 7 covers length 0 and many cut points; the full length is included only when the
    // size is a multiple of 7.
    for (std::size_t length = 0; length <= raw.size(); length += 7) UseFully(raw.substr(0, length));
}

TEST(MessageMalformed, BinaryNoise) {
    // A fixed seed gives the same bytes on every run; the lengths are 1, 14, 27 and so on up to
    // 2588.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 200; ++round) {
        std::string raw(static_cast<std::size_t>(round * 13 + 1), '\0');
        for (auto& c : raw) c = static_cast<char>(byte(random));
        // Odd rounds put the noise inside a multipart part instead of the header block.
        if (round % 2) raw = "Content-Type: multipart/mixed; boundary=x\r\n\r\n--x\r\n" + raw;
        UseFully(raw);
    }
}

TEST(MessageMalformed, BoundaryThatNeverAppears) {
    // The declared boundary zzz never occurs, so the body has no delimiter, yet at least one part
    // must exist.
    auto message = ParseText("Subject: s\r\nContent-Type: multipart/mixed; boundary=zzz\r\n\r\n--other\r\n\r\nx\r\n");
    EXPECT_GE(message->GetPartCount(), 1);
    message->GetBodyHtml();
}

TEST(MessageMalformed, NulBytesInHeadersAndBody) {
    static const char bytes[] = "Subject: a\0b\r\nFrom: x@y.z\r\n\r\nbody\0tail\r\n";
    // sizeof - 1 drops only the final NUL; building from a plain char pointer would stop at the
    // first embedded one.
    const std::string raw(bytes, sizeof bytes - 1);
    UseFully(raw);
    auto message = ParseText(raw);
    EXPECT_EQ(message->GetBodyText(), L"bodytail\r\n");  // zero bytes are left out, the text after them kept
}

// Parts beyond the limit are left out of the parse, with one line in the log that says how many,
// and stay in the saved message. A nested container's closing line counts toward the limit too.
TEST(MessageMalformed, PartsBeyondTheLimitAreLeftOutWithALineButSavedWhole) {
    // Writes parts numbered 0 to parts-1, each a delimiter, an empty header block and its number,
    // then one closing delimiter.
    const auto onePartEach = [](int parts) {
        std::string raw;
        for (int i = 0; i < parts; ++i) raw += "--x\r\n\r\n" + std::to_string(i) + "\r\n";
        return raw + "--x--\r\n";
    };
    const std::string head = "Subject: many\r\nContent-Type: multipart/mixed; boundary=x\r\n\r\n";
    const std::string nested =
        "--x\r\nContent-Type: multipart/alternative; boundary=y\r\n\r\n--y\r\n\r\nin\r\n--y--\r\n";
    const struct {
        std::string raw;
        std::int32_t count;
        std::string line;
    } cases[] = {
        {head + onePartEach(10050), 10001, "Only the first 10000 parts of the message are read, 50 more are left unread"},
        {head + nested + onePartEach(30000), 10000,
         "Only the first 9999 parts of the message are read, 20003 more are left unread"},
    };
    for (const auto& c : cases) {
        const tvtest::TempRoot root;
        auto message = ParseText(c.raw);
        EXPECT_EQ(message->GetPartCount(), c.count);
        // Asked twice; together with the once-only check below, this shows a repeated call does
        // not log again.
        EXPECT_EQ(message->GetPartCount(), c.count);
        std::ifstream in(PathFromWide(GetLogPath()), std::ios::binary);
        const std::string log{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        // Once the line is found, find and rfind agree exactly when it occurs only once.
        EXPECT_EQ(log.find(c.line), log.rfind(c.line)) << "logged more than once: " << log;
    }
    auto message = ParseText(cases[1].raw);
    // Part 0 is the outer container, 1 the nested alternative and 2 its inner part, so part 3 is
    // the first flat part; its text has no CRLF because that break belongs to the boundary.
    message->SelectPart(3);
    EXPECT_EQ(message->GetBodyText(), L"0");
    message->SetHeader(L"QueueName", L"q");

    tvtest::TempDir dir;
    const auto path = dir.Path() / "many.eml";
    message->SaveToFile(path.wstring());
    const std::string saved = tvtest::ReadBytes(path);
    EXPECT_NE(saved.find("QueueName: q\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\n--y--\r\n--x\r\n\r\n0\r\n"), std::string::npos);
    // Part 29999 lies far beyond the limit yet is still written, with the closing delimiter after
    // it.
    EXPECT_NE(saved.find("\r\n29999\r\n--x--\r\n"), std::string::npos);
    EXPECT_EQ(ParseText(saved)->GetHeader(L"Subject"), L"many");
}
