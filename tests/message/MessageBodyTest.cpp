/*
 * Tests how a parsed Message picks and renders its body. GetBodyHtml prefers an HTML part, also
 * one inside a related container, and skips attached text parts. Without an HTML part it turns
 * plain text into HTML, escaping markup characters and writing &nbsp; for blanks and <br> for line
 * breaks. GetBodyText and IsUtf8 are checked part by part after SelectPart, on one fixture whose
 * parts each use a different charset or transfer encoding.
 */
#include "MessageSupport.h"

#include <gtest/gtest.h>

#include <string>

using tvtest::LoadMessage;
using tvtest::ParseText;

TEST(MessageBody, SinglePlainPartBecomesHtmlFromPartZero) {
    auto message = LoadMessage("plain.eml");
    // Each blank becomes its own &nbsp;, so the double blank gives two, each CRLF gives <br>, and
    // &, < and > are escaped.
    EXPECT_EQ(message->GetBodyHtml(), L"Hello&nbsp;Bob,<br><br>Two&nbsp;&nbsp;spaces&nbsp;&amp;&nbsp;&lt;tags&gt;.<br>");
}

TEST(MessageBody, HtmlAlternativeWinsOverThePlainPartBeforeIt) {
    auto message = LoadMessage("alternative.eml");
    EXPECT_EQ(message->GetBodyHtml(), L"<html><body><p>HTML version \u20ac</p></body></html>");
    EXPECT_EQ(message->GetContentType(), L"text/html; charset=utf-8");  // the part that gave it stays current
}

TEST(MessageBody, HtmlInsideARelatedContainerIsFound) {
    auto message = LoadMessage("related.eml");
    EXPECT_EQ(message->GetBodyHtml(), L"<html><body><img src=\"cid:logo@x\"><p>Related body</p></body></html>");
}

TEST(MessageBody, AttachedTextPartsAreSkipped) {
    auto message = LoadMessage("dispositions.eml");
    EXPECT_EQ(message->GetBodyHtml(), L"the&nbsp;real&nbsp;body");
}

TEST(MessageBody, DispositionOfASinglePartMessage) {
    // A lower-case "attachment" disposition on the only part leaves no body, while the upper-case
    // spelling still shows, so the disposition comparison is case-sensitive.
    EXPECT_EQ(LoadMessage("attachment-only.eml")->GetBodyHtml(), L"");
    EXPECT_EQ(LoadMessage("attachment-upper.eml")->GetBodyHtml(), L"shown&nbsp;anyway<br>");
}

TEST(MessageBody, HtmlOnlyMessageIsReturnedUnchanged) {
    // An HTML body is returned as decoded, neither escaped nor trimmed, so its trailing CRLF
    // stays.
    EXPECT_EQ(LoadMessage("html-only.eml")->GetBodyHtml(), L"<p>\u201cHi\u201d</p>\r\n");
}

TEST(MessageBody, TextIsConvertedFromThePartsCharset) {
    // The line break before a boundary belongs to the boundary.
    auto message = LoadMessage("charsets.eml");
    // One entry per part in part order; index 0 is the multipart container, which has no text of
    // its own.
    const std::wstring expected[] = {
        L"",                              // the container
        L"caf\u00e9 \u20ac",          // quoted "UTF-8"
        L"caf\u00e9",                 // iso-8859-1
        L"\u20ac \u201cquoted\u201d", // windows-1252
        L"\u041f\u0440\u0438\u0432\u0435\u0442",  // koi8-r
        L"caf\u00e9",                 // unknown charset, not UTF-8: windows-1252
        L"caf\u00e9",                 // unknown charset, valid UTF-8
        L"caf\u00e9",                 // no charset, invalid UTF-8
        L"caf\u00e9",                 // no charset, valid UTF-8
        L"caf\u00e9 base64",          // base64 transfer encoding
    };
    // Asserted rather than expected so the loop below never reads past the end of expected.
    ASSERT_EQ(message->GetPartCount(), static_cast<std::int32_t>(std::size(expected)));
    for (std::int32_t i = 0; i < message->GetPartCount(); ++i) {
        message->SelectPart(i);
        EXPECT_EQ(message->GetBodyText(), expected[i]) << "part " << i;
    }
}

TEST(MessageBody, Utf8TestLooksOnlyAtTheCharsetParameter) {
    auto message = LoadMessage("charsets.eml");
    // True only for parts 1 and 9; parts 6 and 8 hold valid UTF-8 bytes yet give false because
    // they carry no UTF-8 charset parameter.
    const bool expected[] = {false, true, false, false, false, false, false, false, false, true};
    for (std::int32_t i = 0; i < message->GetPartCount(); ++i) {
        message->SelectPart(i);
        EXPECT_EQ(message->IsUtf8(), expected[i]) << "part " << i;
    }
    // Expected true even though blanks surround the equals sign and the quoted value only contains
    // utf-8 inside a longer name.
    auto single = ParseText("Content-Type: text/plain; charset = \"x-utf-8-like\"\r\n\r\nx\r\n");
    EXPECT_TRUE(single->IsUtf8());
}
