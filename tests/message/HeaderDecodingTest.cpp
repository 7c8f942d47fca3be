// Header values and attachment names with RFC 2047 encoded words, decoded by our own decoder: the
// header block read plainly and through GMime's parser give the same text.
#include "MessageSupport.h"

#include "platform/mime/MimeMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace mime = platform::mime;

namespace {

// name labels the case; raw includes the leading blank that follows the colon.
struct HeaderCase {
    const char* name;
    std::string raw;       // as written after "Subject:"
    std::string decoded;   // UTF-8
};

// gtest prints a parameter through PrintTo; printing only the name keeps the raw bytes out of the
// test output.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class HeaderDecodingTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderDecodingTest, EveryWordOfTheValue) {
    const auto& c = GetParam();
    mime::MimeMessage message;
    // The block must parse before any header is read; ASSERT ends this case otherwise.
    ASSERT_TRUE(message.Parse("From: a@example.org\r\nSubject:" + c.raw + "\r\n\r\nbody\r\n"));
    EXPECT_EQ(message.GetPartHeader("subject"), c.decoded) << "read plainly";
    // The second, identical read comes after GetPartCount and must still give the same text.
    ASSERT_EQ(message.GetPartCount(), 1);
    EXPECT_EQ(message.GetPartHeader("subject"), c.decoded) << "read through GMime's header objects";
    // A block GMime alone reads (a name with a blank before its colon is no plain header).
    mime::MimeMessage parsed;
    ASSERT_TRUE(parsed.Parse("From : a@example.org\r\nSubject:" + c.raw + "\r\n\r\nbody\r\n"));
    EXPECT_EQ(parsed.GetPartHeader("Subject"), c.decoded) << "parsed by GMime";
}

// Each case is named CaseN by its index, because gtest accepts only letters, digits and
// underscores in names and the descriptive names contain blanks. The cases cover words joined
// across blanks and folds while text between words keeps its blanks, a character split over
// several words, a charset per word, B words without padding, a word inside text, and malformed or
// empty words.
INSTANTIATE_TEST_SUITE_P(
    EncodedWords, HeaderDecodingTest,
    ::testing::Values(
        HeaderCase{"a padded word folded onto another",
                   " =?UTF-8?B?0JfQsNC60LDQtyDQv9C+0LTRgtCy0LXRgNC20LTRkdC9Lg==?=\r\n =?UTF-8?B?IM6VzrvOu863zr3Ouc66zqw=?= tail",
                   "\xD0\x97\xD0\xB0\xD0\xBA\xD0\xB0\xD0\xB7 \xD0\xBF\xD0\xBE\xD0\xB4\xD1\x82\xD0\xB2\xD0\xB5\xD1\x80\xD0\xB6\xD0\xB4"
                   "\xD1\x91\xD0\xBD. \xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC tail"},
        HeaderCase{"three padded words", " =?UTF-8?B?YQ==?= =?utf-8?b?Yg==?=\t=?UTF-8?B?Yw==?=", "abc"},
        HeaderCase{"text between words keeps its blanks", " =?utf-8?q?a?= b  =?utf-8?q?c?= ", "a b  c"},
        HeaderCase{"blanks and folds between words go", " =?utf-8?q?a?=  \t\r\n =?utf-8?q?b?=\r\n\t=?utf-8?q?c?=", "abc"},
        HeaderCase{"a character split between words", " =?utf-8?q?=C3?= =?UTF-8?Q?=A9t=C3?=\r\n =?UTF-8?B?qQ==?=",
                   "\xC3\xA9t\xC3\xA9"},
        HeaderCase{"each word in its charset", " =?iso-8859-7?q?=C5=EB?= =?windows-1252?q?=80?= =?koi8-r?q?=F0?=",
                   "\xCE\x95\xCE\xBB\xE2\x82\xAC\xD0\x9F"},
        HeaderCase{"Latin-1 read as windows-1252", " =?ISO-8859-1?Q?=80_5?=", "\xE2\x82\xAC 5"},
        HeaderCase{"Q: underscores and escapes", " =?utf-8?q?a_b=3Dc=ZZ=3?=", "a b=c=ZZ=3"},
        HeaderCase{"a language after the charset", " =?utf-8*en?q?abc?=", "abc"},
        HeaderCase{"unpadded and joined quanta", " =?utf-8?b?YQ?= =?utf-8?b?YQ==Yg==?=", "aab"},
        HeaderCase{"a word inside text", " Re:=?utf-8?q?x?=!", "Re:x!"},
        HeaderCase{"raw 8-bit text beside a word, each piece in its own", " caf\xE9 =?utf-8?q?=C3=A9?= na\xC3\xAFve",
                   "caf\xC3\xA9 \xC3\xA9 na\xC3\xAFve"},
        HeaderCase{"a stray start before a word", " =? =?utf-8?q?a?= =?utf-8?q?=?UTF-8?B?Yg==?=", "=? a =?utf-8?q?b"},
        HeaderCase{"UTF-16", " =?utf-16le?b?YQBiAA==?=", "ab"},
        HeaderCase{"a charset nobody knows", " =?x-no-such?q?caf=E9?=", "caf\xC3\xA9"},
        HeaderCase{"bytes that are no UTF-8, and a NUL", " =?utf-8?q?=FF_a=00b?=", "\xEF\xBF\xBD a\xEF\xBF\xBD" "b"},
        HeaderCase{"malformed words stay as written",
                   " =?utf-8?x?abc?= =?utf-8?b?inv@lid?= =??q?a?= =?utf-8?q?open",
                   "=?utf-8?x?abc?= =?utf-8?b?inv@lid?= =??q?a?= =?utf-8?q?open"},
        HeaderCase{"an empty word", " a =?utf-8?q?" "?= b", "a  b"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// In a header of addresses a decoded name stays one name for the address parsers that read the
// value after (the template's address filters, the answer's recipient, the rules): a name that
// holds a comma or another special is quoted, and quotes decoded inside a quoted name escaped. Text
// headers keep the decoded text as it is.
TEST(AddressHeaderDecoding, ANameStaysOneName) {
    // header is the header's name; raw is its value after the colon; decoded is the expected
    // UTF-8.
    struct Case {
        const char* what;
        std::string header, raw, decoded;
    };
    // A decoded comma or semicolon makes a name quoted, and a name without one stays bare. Inside
    // a comment the comma stays unquoted, and Subject keeps its text as decoded.
    const Case cases[] = {
        {"a comma", "To", " =?UTF-8?Q?M=C3=BCller=2C_Hans?= <hans@example.de>",
         "\"M\xC3\xBCller, Hans\" <hans@example.de>"},
        {"no special stays bare", "From", " =?UTF-8?B?SsO8cmdlbg==?= Smith <j@example.org>",
         "J\xC3\xBCrgen Smith <j@example.org>"},
        {"two names of a list", "Cc", " =?utf-8?q?A=2C_B?= <a@x.org>,\r\n =?utf-8?q?C=3B?= =?utf-8?q?_D?= <c@x.org>",
         "\"A, B\" <a@x.org>, \"C; D\" <c@x.org>"},
        {"quotes and a backslash in a quoted name", "Reply-To", " \"=?utf-8?q?say_=22hi=22_a=5Cb?=\" <s@x.org>",
         "\"say \\\"hi\\\" a\\\\b\" <s@x.org>"},
        {"a name in a comment", "Sender", " c@x.org (=?utf-8?q?Hans=2C_M?=)", "c@x.org (Hans, M)"},
        {"a subject is no address", "Subject", " =?utf-8?q?Re=3A_a=2C_b?=", "Re: a, b"},
    };
    // Each header follows a Date line. The second parse spells that line with a blank before its
    // colon, so the block goes to GMime as in the subject test, and both reads must agree.
    for (const auto& c : cases) {
        const std::string headers = c.header + ":" + c.raw + "\r\n";
        mime::MimeMessage message;
        ASSERT_TRUE(message.Parse("Date: Tue, 1 Dec 2026 10:00:00 +0000\r\n" + headers + "\r\nbody\r\n"));
        EXPECT_EQ(message.GetPartHeader(c.header), c.decoded) << c.what << ", read plainly";
        mime::MimeMessage parsed;
        ASSERT_TRUE(parsed.Parse("Date : Tue, 1 Dec 2026 10:00:00 +0000\r\n" + headers + "\r\nbody\r\n"));
        EXPECT_EQ(parsed.GetPartHeader(c.header), c.decoded) << c.what << ", parsed by GMime";
    }
}

// Builds a multipart message with a text part and a base64 part of the given content type; the
// disposition line is left out when the argument is empty. The container counts as a part, so the
// message has three parts and index 2 is the attachment.
std::string Attachment(const std::string& contentType, const std::string& disposition) {
    return "From: a@example.org\r\nSubject: files\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=XX\r\n\r\n"
           "--XX\r\nContent-Type: text/plain\r\n\r\nsee attached\r\n"
           "--XX\r\nContent-Type: " + contentType + "\r\n" +
           (disposition.empty() ? "" : "Content-Disposition: " + disposition + "\r\n") +
           "Content-Transfer-Encoding: base64\r\n\r\nJVBERg==\r\n--XX--\r\n";
}

// A filename in the disposition wins over the type's name; the type's name is used when the
// disposition has none; a filename* parameter wins over a filename holding encoded words; and a
// stray =? with no full word is left as written.
TEST(AttachmentNames, EncodedWordsOfEveryFormDecodeWhole) {
    const struct {
        const char* name;
        std::string contentType;
        std::string disposition;
        std::string fileName;
    } cases[] = {
        {"padded words in a quoted filename", "application/pdf",
         "attachment; filename=\"=?UTF-8?B?0JfQsNC60LDQtw==?= =?UTF-8?B?LnBkZg==?=\"; size=3",
         "\xD0\x97\xD0\xB0\xD0\xBA\xD0\xB0\xD0\xB7.pdf"},
        {"folded and bare", "application/pdf",
         "attachment;\r\n filename==?utf-8?b?YQ==?=\r\n =?utf-8?b?Yi5wZGY=?=", "ab.pdf"},
        {"the type's name alone", "application/pdf; name=\"=?UTF-8?B?YQ==?= =?UTF-8?B?Yi5wZGY=?=\"", "attachment",
         "ab.pdf"},
        {"a filename before the type's name", "application/pdf; name=\"other.pdf\"",
         "attachment; FILENAME=\"=?iso-8859-1?q?r=E9sum=E9?= =?iso-8859-1?q?=2Epdf?=\"", "r\xC3\xA9sum\xC3\xA9.pdf"},
        {"RFC 2231 is GMime's", "application/pdf",
         "attachment; filename*=UTF-8''%D0%97%D0%B0.pdf; filename=\"=?UTF-8?B?YQ==?=.pdf\"",
         "\xD0\x97\xD0\xB0.pdf"},
        {"a name without encoded words", "application/pdf", "attachment; filename=\"plain =? name.pdf\"",
         "plain =? name.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mime::MimeMessage message;
        ASSERT_TRUE(message.Parse(Attachment(c.contentType, c.disposition)));
        ASSERT_EQ(message.GetPartCount(), 3);
        ASSERT_TRUE(message.SelectPart(2));
        EXPECT_EQ(message.GetPartFileName(), c.fileName);
    }
}

// What the actions and the print template read: the decoded values, whole.
TEST(AttachmentNames, MessageGivesTheDecodedHeadersAndName) {
    // Reuses Attachment's text but cuts its From and Subject lines off by their length, so that
    // this message's own From, To and Subject come first.
    const auto message = tvtest::ParseText(
        "From: =?UTF-8?B?0JDQvdC90LA=?= =?UTF-8?B?INCf0LXRgtGA0L7QstCw?= <anna@example.org>\r\n"
        "To: =?utf-8?q?Zo=C3=AB?= <zoe@example.org>\r\n"
        "Subject: =?UTF-8?B?YQ==?=\r\n =?UTF-8?B?Yg==?=\r\n" +
        Attachment("application/pdf", "attachment; filename=\"=?UTF-8?B?YQ==?= =?UTF-8?B?Yi5wZGY=?=\"")
            .substr(std::string("From: a@example.org\r\nSubject: files\r\n").size()));
    EXPECT_EQ(message->GetFrom(), L"\u0410\u043D\u043D\u0430 \u041F\u0435\u0442\u0440\u043E\u0432\u0430 <anna@example.org>");
    EXPECT_EQ(message->GetHeader(L"To"), L"Zo\u00EB <zoe@example.org>");
    EXPECT_EQ(message->GetHeader(L"Subject"), L"ab");
    // Index 2 is the attachment part, as laid out by Attachment; the file name comes back as a
    // narrow string, while the headers come back wide.
    message->SelectPart(2);
    EXPECT_EQ(message->GetPartFileName(), "ab.pdf");
    EXPECT_TRUE(message->IsAttachment());
}

}  // namespace
