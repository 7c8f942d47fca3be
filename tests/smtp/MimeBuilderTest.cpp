// The builder of outgoing messages.
#include "message/MessageSupport.h"

#include "platform/mime/MimeMessage.h"
#include "service/mail/MIMEException.h"
#include "service/mail/MimeBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

// The body of an exported message: what follows the first empty line.
std::string BodyOf(const std::string& text) {
    // A header block ends at the first CRLF CRLF, and adding 4 skips those four bytes. A text
    // without a blank line has no body here and gives an empty string, so a missing separator
    // makes a case fail rather than throw.
    const auto blank = text.find("\r\n\r\n");
    return blank == std::string::npos ? std::string() : text.substr(blank + 4);
}

// Header values read back exactly as set, and the exported text parses back to the same values. It
// also carries a Date and a Message-Id that the test never set, so the builder supplies them
// itself.
TEST(MimeBuilder, BuildsTheForwardedMessage) {
    MimeBuilder builder;
    builder.Prepare();
    builder.SetHeader(L"To", L"\"Bob B\" <bob@example.com>");
    builder.SetHeader(L"From", L"Alice <alice@example.org>");
    builder.SetHeader(L"Subject", L"Re: Gr\u00fc\u00dfe");
    builder.SetText(L"Thank you.\r\n\r\n> quoted");
    EXPECT_EQ(builder.GetHeader(L"To"), L"\"Bob B\" <bob@example.com>");
    EXPECT_EQ(builder.GetHeader(L"Subject"), L"Re: Gr\u00fc\u00dfe");
    // Never set: empty, not a failure.
    EXPECT_EQ(builder.GetHeader(L"Cc"), L"");

    const std::string text = builder.Export();
    // Every LF in the export must be preceded by CR. The at > 0 check keeps text[at - 1] in range
    // if the text starts with an LF.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << text;
    }
    auto parsed = tvtest::ParseText(text);
    EXPECT_EQ(parsed->GetHeader(L"Subject"), L"Re: Gr\u00fc\u00dfe");
    EXPECT_EQ(parsed->GetHeader(L"From"), L"Alice <alice@example.org>");
    EXPECT_NE(parsed->GetHeader(L"Date"), L"");
    EXPECT_NE(parsed->GetHeader(L"Message-Id"), L"");
    // The parsed body is the text as set, plus one CRLF that the builder adds at the end.
    EXPECT_EQ(parsed->GetBodyText(), L"Thank you.\r\n\r\n> quoted\r\n");
}

TEST(MimeBuilder, BodyAlwaysEndsWithTheAddedCarriageReturn) {
    // Each case pairs the text set with the exported body. An empty text gives just CRLF, and a
    // text already ending in CRLF gets a second one. The last string is built with an explicit
    // length of 16 so that it keeps its embedded zero, and the body is cut at that zero.
    const std::pair<std::wstring, std::string> cases[] = {
        {L"", "\r\n"},
        {L"one line", "one line\r\n"},
        {L"ends with a break\r\n", "ends with a break\r\n\r\n"},
        {std::wstring(L"cut at\0 the zero", 16), "cut at\r\n"},
    };
    for (const auto& [text, body] : cases) {
        MimeBuilder builder;
        builder.SetText(text);
        EXPECT_EQ(BodyOf(builder.Export()), body) << body;
    }
}

TEST(MimeBuilder, FailingHeaderThrowsWithTheLibrarysTextAndCode) {
    MimeBuilder builder;
    try {
        // A colon inside a header name is refused at SetHeader. The exception carries the
        // library's error code and a message ending in "(28 mime)".
        builder.SetHeader(L"To:", L"x@example.org");
        FAIL() << "a header name with a colon was taken";
    } catch (const MIMEException& e) {
        EXPECT_EQ(e.GetMessage(), L"Error: The header name is not valid (28 mime)");
        EXPECT_EQ(e.GetCode(), platform::mime::kErrorHeaderName);
    }
}

TEST(MimeBuilder, FreedMessageGivesNothingAndExportFails) {
    MimeBuilder builder;
    builder.SetHeader(L"Subject", L"gone soon");
    // Calling Free a second time does not throw. After Free, GetHeader answers empty, while
    // SetText and Export both throw, and Export's message ends in "(64 mime)".
    builder.Free();
    builder.Free();
    EXPECT_EQ(builder.GetHeader(L"Subject"), L"");
    EXPECT_THROW(builder.SetText(L"x"), MIMEException);
    try {
        builder.Export();
        FAIL() << "a freed message was exported";
    } catch (const MIMEException& e) {
        EXPECT_THAT(e.GetMessage(), EndsWith(L" (64 mime)"));
    }
}

}  // namespace
