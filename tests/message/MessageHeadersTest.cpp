/*
 * Tests header access on Message: decoding of raw Latin-1 and encoded words, the header map for
 * repeated names, the key built as an MD5 digest of header values, and SetHeader's name check and
 * line flattening. It also covers saving the whole message or one decoded part to a file. Saved
 * files are read back with ReadBytes and often reparsed with ParseText to show they round-trip.
 * Failures arrive as Exception, and its message text is compared in full.
 */
#include "MessageSupport.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

#include <string>

using tvtest::LoadMessage;
using tvtest::MessageFixture;
using tvtest::ParseText;
using tvtest::ReadBytes;

TEST(MessageHeaders, RawLatin1AndEncodedWordsAreDecoded) {
    auto message = LoadMessage("headers.eml");
    // Raw Latin-1 bytes in the From line come back as the matching wide characters.
    EXPECT_EQ(message->GetFrom(), L"\"J\u00e9r\u00f4me M\u00fcller\" <jerome@example.org>");
    EXPECT_EQ(message->GetHeader(L"Subject"), L"Gr\u00fc\u00dfe und K\u00e4se");
    EXPECT_EQ(message->GetHeader(L"To"), L"Andr\u00e9 <andre@example.org>, \"Zo\u00eb\" <zoe@example.org>");
    // Looked up in lower case, and the folded value comes back on one line joined by a single
    // blank.
    EXPECT_EQ(message->GetHeader(L"x-folded"), L"one two");
    // GetPartHeader gives the same decoded Subject as narrow UTF-8 bytes. The literal is split
    // after \x9F so that the following "e" is not read as another hex digit.
    EXPECT_EQ(message->GetPartHeader("Subject"), "Gr\xC3\xBC\xC3\x9F" "e und K\xC3\xA4se");
}

TEST(MessageHeaders, RepeatedNamesGiveOneEntryWithTheFirstValue) {
    auto message = ParseText("Received: first\r\nReceived: second\r\nRECEIVED: third\r\nSubject: s\r\n\r\nbody\r\n");
    const auto& headers = message->GetHeaders();
    // Three entries: Received and RECEIVED are separate keys and Subject is the third, while the
    // second Received line adds none.
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers.at("Received"), "first");
    EXPECT_EQ(headers.at("RECEIVED"), "first");  // names compare without case in the part
    EXPECT_EQ(headers.at("Subject"), "s");
}

TEST(MessageHeaders, KeyIsTheDigestOfTheValuesInNameOrder) {
    // printf '%s' '<values of plain.eml in byte order of their names>' | md5sum
    EXPECT_EQ(LoadMessage("plain.eml")->GetKey(), L"ce4678e81390eb0f58904cbedcf64fb9");
    // The MD5 of no bytes at all, for a message whose only header is empty.
    EXPECT_EQ(ParseText("X-Empty:\r\n\r\nbody\r\n")->GetKey(), L"d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MessageHeaders, KeyDependsOnHeaderValuesOnly) {
    const std::string headers = "From: a@example.org\r\nSubject: same\r\n\r\n";
    auto first = ParseText(headers + "first body\r\n");
    // The second message has a different body and message number 9, yet the same key, so neither
    // enters the digest.
    auto second = ParseText(headers + "a different body\r\n", 9);
    EXPECT_EQ(first->GetKey(), second->GetKey());
    const std::wstring before = first->GetKey();
    // Adding a header after the parse leaves the key as it was, while a different Subject value
    // below changes it.
    first->SetHeader(L"QueueName", L"Account one");
    EXPECT_EQ(first->GetHeader(L"QueueName"), L"Account one");
    EXPECT_EQ(first->GetKey(), before);
    EXPECT_NE(ParseText("From: a@example.org\r\nSubject: other\r\n\r\nfirst body\r\n")->GetKey(), before);
}

TEST(MessageHeaders, SetHeaderReplacesAndKeepsValuesOnOneLine) {
    auto message = ParseText("QueueName: old\r\nQueueName: older\r\nSubject: s\r\n\r\nbody\r\n");
    // A CRLF in the value becomes two blanks and a bare LF one blank, so "Inbox\r\nBcc" reads back
    // as "Inbox  Bcc" and no new header line can form.
    message->SetHeader(L"QueueName", L"Inbox\r\nBcc: victim@example.org\nX: y");
    EXPECT_EQ(message->GetHeader(L"QueueName"), L"Inbox  Bcc: victim@example.org X: y");
    tvtest::TempDir dir;
    const auto path = dir.Path() / "saved.eml";
    message->SaveToFile(path.wstring());
    const std::string saved = ReadBytes(path);
    // The saved text must hold no Bcc line of its own and no "older" value, so the two old
    // QueueName lines are replaced rather than kept.
    EXPECT_EQ(saved.find("\r\nBcc:"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("older"), std::string::npos) << saved;
    EXPECT_NE(saved.find("QueueName: Inbox  Bcc: victim@example.org X: y\r\n"), std::string::npos) << saved;
}

TEST(MessageHeaders, SetHeaderRefusesABadName) {
    auto message = ParseText("Subject: s\r\n\r\nbody\r\n");
    // The empty name and names with a blank, a colon or a line break must all be refused.
    for (const std::wstring name : {L"", L"Bad Name", L"Bad:Name", L"Bad\r\nName"}) {
        try {
            message->SetHeader(name, L"v");
            ADD_FAILURE() << "accepted a name of " << name.size() << " characters";
        } catch (const Exception& e) {
            // Every bad name yields this same message text.
            EXPECT_EQ(e.GetMessage(), L"Error: The header name is not valid (285 message)");
        }
    }
}

TEST(MessageSave, WholeMessageWithCrlfLineEnds) {
    auto message = LoadMessage("related.eml");  // written with bare line feeds
    tvtest::TempDir dir;
    const auto path = dir.Path() / "whole.eml";
    message->SaveToFile(path.wstring());
    const std::string saved = ReadBytes(path);
    ASSERT_FALSE(saved.empty());
    // Every LF in the saved file must directly follow a CR, even though the fixture used bare LFs.
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i] == '\n') {
            // The i > 0 check keeps a leading LF from reading before the start of the string.
            ASSERT_TRUE(i > 0 && saved[i - 1] == '\r') << "bare line feed at " << i;
        }
    }
    // The saved file reads back as the same message.
    auto again = ParseText(saved);
    // Reparsing the saved text must give the same part count, key and body as the original.
    EXPECT_EQ(again->GetPartCount(), message->GetPartCount());
    EXPECT_EQ(again->GetKey(), message->GetKey());
    EXPECT_EQ(again->GetBodyHtml(), message->GetBodyHtml());
}

TEST(MessageSave, PartContentIsDecoded) {
    auto message = LoadMessage("related.eml");
    tvtest::TempDir dir;
    // Part 4 is the PDF attachment and part 3 the inline PNG; both are saved decoded, byte for
    // byte, including the PDF's 8-bit second line.
    message->SelectPart(4);
    const auto pdf = dir.Path() / "report.pdf";
    message->SavePartToFile(pdf.wstring());
    EXPECT_EQ(ReadBytes(pdf), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
    message->SelectPart(3);
    const auto png = dir.Path() / "logo.png";
    message->SavePartToFile(png.wstring());
    const std::string image = ReadBytes(png);
    ASSERT_EQ(image.size(), 70u);
    // After decoding, the PNG is exactly 70 bytes and starts with the 8-byte PNG signature.
    EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1A\n");
}

TEST(MessageSave, AttachedMessageIsSavedWhole) {
    auto message = LoadMessage("forwarded.eml");
    // Part 2 is the attached message; it is saved as a whole message, so reparsing gives its own
    // Subject and HTML body.
    message->SelectPart(2);
    tvtest::TempDir dir;
    const auto path = dir.Path() / "inner.eml";
    message->SavePartToFile(path.wstring());
    auto inner = ParseText(ReadBytes(path));
    EXPECT_EQ(inner->GetHeader(L"Subject"), L"Inner");
    EXPECT_EQ(inner->GetBodyHtml(), L"<p>inner html</p>");
}

TEST(MessageSave, FailuresCarryTheirLines) {
    auto message = LoadMessage("plain.eml");
    // The folder does not exist, so the file cannot be created at all.
    const std::wstring missing = L"/nonexistent-folder-of-tavrel/x.eml";
    try {
        message->SaveToFile(missing);
        ADD_FAILURE();
    } catch (const Exception& e) {
        // SaveToFile and SavePartToFile give the same error text but different trailing numbers.
        EXPECT_EQ(e.GetMessage(), L"Error: The file could not be created (258 message)");
    }
    try {
        message->SavePartToFile(missing);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), L"Error: The file could not be created (266 message)");
    }
    try {
        // /dev/full opens but fails every write for lack of space, so this reaches the write step
        // instead of the create step.
        message->SaveToFile(L"/dev/full");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), L"Error: The file could not be written (258 message)");
    }
}

TEST(MessageHeaders, EightBitAndUnknownCharsetsFallBack) {
    auto message = ParseText(
        "Subject: =?x-no-such-charset?q?caf=E9?=\r\n"
        "Content-Type: application/pdf\r\n"
        "Content-Disposition: attachment; filename=\"r\xE9sum\xE9.pdf\"\r\n\r\n%PDF\r\n");
    // An encoded word in an unknown charset still decodes, with the byte E9 coming back as é.
    EXPECT_EQ(message->GetHeader(L"Subject"), L"caf\u00e9");
    // The raw 8-bit file name is returned converted to UTF-8 bytes.
    EXPECT_EQ(message->GetPartFileName(), "r\xC3\xA9sum\xC3\xA9.pdf");
    EXPECT_TRUE(message->IsAttachment());
}
