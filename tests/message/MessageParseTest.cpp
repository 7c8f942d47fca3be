/*
 * Tests basic parsing: one part for a plain message, the message number, header lookup in any
 * case, and empty strings for absent headers. It also checks the decoded body text and the
 * deletion and removal flags. The flags start false and are set by MarkForDeletion and
 * MarkRemoved. Empty input, or input with nothing but a blank line, throws Exception.
 */
#include "MessageSupport.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

using tvtest::LoadMessage;
using tvtest::ParseText;

TEST(MessageParse, SinglePartHeadersAndBody) {
    auto message = LoadMessage("plain.eml");
    // LoadMessage always parses with message number 0.
    EXPECT_EQ(message->GetIndex(), 0u);
    EXPECT_EQ(message->GetPartCount(), 1);
    EXPECT_EQ(message->GetHeader(L"Subject"), L"Plain hello");
    EXPECT_EQ(message->GetHeader(L"SUBJECT"), L"Plain hello");
    EXPECT_EQ(message->GetFrom(), L"Alice Example <alice@example.org>");
    EXPECT_EQ(message->GetContentType(), L"text/plain; charset=us-ascii");
    // An absent header gives an empty string, not an exception.
    EXPECT_EQ(message->GetHeader(L"X-Missing"), L"");
    EXPECT_EQ(message->GetBodyText(), L"Hello Bob,\r\n\r\nTwo  spaces & <tags>.\r\n");
    EXPECT_FALSE(message->IsMarkedForDeletion());
    EXPECT_FALSE(message->IsRemoved());
}

TEST(MessageParse, HeaderMapHoldsTopLevelHeadersWithContentHeaders) {
    auto message = LoadMessage("plain.eml");
    const auto& headers = message->GetHeaders();
    // Eight entries: the fixture's top-level headers, including its content headers.
    ASSERT_EQ(headers.size(), 8u);
    EXPECT_EQ(headers.at("Content-Type"), "text/plain; charset=us-ascii");
    EXPECT_EQ(headers.at("Message-ID"), "<plain-1@example.org>");
    EXPECT_EQ(headers.at("Return-Path"), "<alice@example.org>");
}

TEST(MessageParse, KeepsMessageNumberAndFlags) {
    auto message = tvtest::ParseText("Subject: x\r\n\r\nbody\r\n", 17);
    EXPECT_EQ(message->GetIndex(), 17u);
    message->MarkForDeletion();
    message->MarkRemoved();
    EXPECT_TRUE(message->IsMarkedForDeletion());
    EXPECT_TRUE(message->IsRemoved());
}

TEST(MessageParse, InputWithoutAMessageThrows) {
    // Covers no bytes at all, and an empty header block followed by nothing.
    for (const std::string& raw : {std::string(), std::string("\r\n\r\n")}) {
        try {
            ParseText(raw);
            ADD_FAILURE() << "no exception for input of " << raw.size() << " bytes";
        } catch (const Exception& e) {
            // Only the prefix and suffix are fixed, so the wording between them may change without
            // failing the test.
            EXPECT_TRUE(e.GetMessage().starts_with(L"Error: ")) << e.GetMessage();
            EXPECT_TRUE(e.GetMessage().ends_with(L" (40 message)")) << e.GetMessage();
        }
    }
}

TEST(MessageParse, HeadersThatAreNotWrittenAreEmpty) {
    auto message = ParseText("Subject: bare\r\n\r\nno  type\r\n");
    EXPECT_EQ(message->GetContentType(), L"");
    EXPECT_EQ(message->GetContentDisposition(), L"");
    EXPECT_EQ(message->GetFrom(), L"");
    EXPECT_EQ(message->GetPartFileName(), "");
    EXPECT_FALSE(message->IsUtf8());
    EXPECT_FALSE(message->IsAttachment());
    EXPECT_EQ(message->GetHeaders().size(), 1u);
    // Without a Content-Type the body is still treated as plain text: two blanks give two &nbsp;
    // and the final CRLF gives <br>.
    EXPECT_EQ(message->GetBodyHtml(), L"no&nbsp;&nbsp;type<br>");
}
