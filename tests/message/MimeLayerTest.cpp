/*
 * Tests the platform::mime layer under Message directly. It covers building and exporting a
 * MimeMessage, error codes and texts, parsing on several threads, the lazy body parse, bare
 * address extraction and line flattening. Calls return platform::Result values, tested for truth
 * and read through GetError, or optionals. The lazy-body test parses the same text into two
 * objects and compares what they return. "whole" reads its parts first through GetPartCount and
 * SelectPart, while "lazy" is asked for headers first. The inputs are hand-written, generated and
 * taken from every fixture.
 */
#include "MessageSupport.h"

#include "base/Strings.h"
#include "platform/mime/MimeMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace mime = platform::mime;

TEST(MimeBuild, PreparedMessageExportsWithCrlfAndEncodedHeaders) {
    mime::MimeMessage message;
    // Prepare is called before any header is set, and the export below is expected to hold Date,
    // Message-Id and MIME-Version lines.
    message.Prepare();
    ASSERT_TRUE(message.SetHeader(L"To", L"\"Bob B\" <bob@example.com>"));
    ASSERT_TRUE(message.SetHeader(L"From", L"Alice <alice@example.org>"));
    // The CRLF in the value is flattened to two blanks, and the non-ASCII Subject is exported as
    // an encoded word.
    ASSERT_TRUE(message.SetHeader(L"Subject", L"Fwd: Gr\u00fc\u00dfe\r\nBcc: x@example.org"));
    // On reading back, each bare LF and each lone CR becomes a CRLF: "\r\r" gives two line breaks
    // and the final "\r" one.
    ASSERT_TRUE(message.SetBodyText(L"line one\nline two \u00e9\r\rend\r"));
    // Lookup ignores letter case.
    EXPECT_EQ(message.GetHeader(L"to"), L"\"Bob B\" <bob@example.com>");
    EXPECT_EQ(message.GetHeader(L"Subject"), L"Fwd: Gr\u00fc\u00dfe  Bcc: x@example.org");
    // An absent header is nullopt here, not the empty string Message returns.
    EXPECT_EQ(message.GetHeader(L"Cc"), std::nullopt);

    const auto text = message.Export();
    ASSERT_TRUE(text);
    for (std::size_t i = 0; i < text->size(); ++i) {
        if ((*text)[i] == '\n') {
            ASSERT_TRUE(i > 0 && (*text)[i - 1] == '\r') << *text;
        }
    }
    for (const char* line : {"Date: ", "\r\nMessage-Id: <", "MIME-Version: 1.0\r\n", "\r\nSubject: Fwd: =?UTF-8?",
                             "Content-Type: text/plain; charset=utf-8\r\n"}) {
        EXPECT_NE(text->find(line), std::string::npos) << line << " in\n" << *text;
    }
    // The flattened Subject must not yield a Bcc line of its own.
    EXPECT_EQ(text->find("\r\nBcc:"), std::string::npos) << *text;

    // The exported text reads back as the same headers and body.
    auto parsed = tvtest::ParseText(*text);
    EXPECT_EQ(parsed->GetHeader(L"Subject"), L"Fwd: Gr\u00fc\u00dfe  Bcc: x@example.org");
    EXPECT_EQ(parsed->GetBodyText(), L"line one\r\nline two \u00e9\r\n\r\nend\r\n");
}

TEST(MimeBuild, ExportToFileMatchesExportToMemory) {
    mime::MimeMessage message;
    ASSERT_TRUE(message.SetHeader(L"Subject", L"s"));
    ASSERT_TRUE(message.SetBodyText(L""));
    tvtest::TempDir dir;
    const auto path = dir.Path() / "out.eml";
    ASSERT_TRUE(message.ExportToFile(path.wstring()));
    const auto exported = message.Export();
    ASSERT_TRUE(exported);
    // The file holds exactly the bytes that Export returns in memory.
    EXPECT_EQ(tvtest::ReadBytes(path), *exported);
}

TEST(MimeErrors, EachFailureCarriesItsCodeAndText) {
    mime::MimeMessage message;
    // A colon in a header name, a part number on a message with no parts, and an empty parse each
    // give their own code.
    const std::pair<platform::Result<void>, mime::ErrorCode> cases[] = {
        {message.SetHeader(L"To:", L"x"), mime::kErrorHeaderName},
        {message.SelectPart(5), mime::kErrorNoSuchPart},
        {mime::MimeMessage().Parse(""), mime::kErrorEmptyMessage},
    };
    for (const auto& [result, code] : cases) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.GetError().code, code);
        // The error text is narrow UTF-8, so it is widened before being compared with
        // GetErrorText.
        EXPECT_EQ(ToWide(result.GetError().text, CP_UTF8), mime::GetErrorText(code));
    }
    EXPECT_EQ(mime::GetErrorText(mime::kErrorHeaderName), L"The header name is not valid");
    // An unknown code gives a generic text that includes the number.
    EXPECT_EQ(mime::GetErrorText(12345), L"Unknown MIME library error 12345");
}

TEST(MimeThreads, ParsesOnManyThreadsAtOnce) {
    const std::string raw = tvtest::MessageFixture("related.eml");
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    // 6 threads times 20 parses must all succeed, giving 120; each parse uses its own MimeMessage,
    // and the threads share only the read-only raw text and the atomic counter.
    for (int t = 0; t < 6; ++t) {
        // Capturing by reference is sound because every thread is joined before raw and good go
        // out of scope.
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                mime::MimeMessage message;
                if (message.Parse(raw) && message.GetPartCount() == 5) ++good;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(good.load(), 120);
}

namespace {

// What a check reads of a message before its body: part 0's header names and values.
std::vector<std::pair<std::string, std::optional<std::string>>> TopLevelHeaders(mime::MimeMessage& message) {
    // One GetPartHeader lookup per listed name, so a name whose lookup fails still appears, with
    // nullopt.
    std::vector<std::pair<std::string, std::optional<std::string>>> headers;
    for (const std::string& name : message.GetPartHeaderNames()) headers.emplace_back(name, message.GetPartHeader(name));
    return headers;
}

// The one-pass read of the headers gives what a search per name gives.
void ExpectOnePassReadAsSearched(mime::MimeMessage& message) {
    auto searched = TopLevelHeaders(message);
    std::vector<std::pair<std::string, std::optional<std::string>>> passed;
    // The one-pass values are plain strings, wrapped in optionals to compare with the lookups.
    for (auto& [name, value] : message.GetPartHeaderValues()) passed.emplace_back(name, value);
    // Both lists are sorted so the order of the two reads does not matter.
    std::sort(searched.begin(), searched.end());
    std::sort(passed.begin(), passed.end());
    EXPECT_EQ(passed, searched);
}

std::vector<std::pair<std::string, std::string>> SortedValues(mime::MimeMessage& message) {
    auto values = message.GetPartHeaderValues();
    std::sort(values.begin(), values.end());
    return values;
}

// Header blocks of every form the header lines of real mail take, and some they should not: folded
// and blank-padded values, encoded words, raw 8-bit text, control bytes, odd names. Deterministic.
std::vector<std::pair<std::string, std::string>> GeneratedHeaderBlocks() {
    // Includes names no header should have, with a blank or a colon, and "subject" to repeat
    // "Subject" in another case.
    static const char* const kNames[] = {"Subject", "From", "To", "X-Mailer", "x_under", "Content-Type", "subject",
                                         "X-Empty", "Bad Name", "X:Colon", "Received"};
    // Pieces include half an encoded-word delimiter, raw 8-bit bytes, a control byte and a lone
    // CR.
    static const char* const kPieces[] = {"plain words", " ", "\t", "  ", "=?utf-8?q?Gr=C3=BC=C3=9Fe?=", "=?",
                                          "?=", "=?iso-8859-1?b?SGFsbG8=?=", "caf\xc3\xa9", "\xe9t\xe9", "\x01",
                                          "\r", "a@example.org", "\"Q\" <q@example.org>", "text/plain; charset=utf-8", ";"};
    // A fixed seed makes the 300 blocks the same on every run.
    std::mt19937 random(20261215);
    // Gives a uniform index from 0 to count-1, so count must not be zero.
    const auto pick = [&random](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
    std::vector<std::pair<std::string, std::string>> blocks;
    for (int n = 0; n < 300; ++n) {
        // Each block uses one line ending throughout, LF about one time in three, apart from lone
        // CR pieces.
        const std::string end = pick(3) == 0 ? "\n" : "\r\n";
        std::string block;
        const std::size_t headers = 1 + pick(6);
        for (std::size_t h = 0; h < headers; ++h) {
            block += kNames[pick(std::size(kNames))];
            block += pick(8) == 0 ? " :" : ":";
            // From 0 to 4 pieces, so some values are empty.
            const std::size_t pieces = pick(5);
            for (std::size_t i = 0; i < pieces; ++i) {
                block += kPieces[pick(std::size(kPieces))];
                // A fold, now and then with nothing after it on the line.
                if (pick(5) == 0) block += end + (pick(2) ? " " : "\t") + (pick(3) ? "more" : "");
            }
            block += end;
        }
        // The extra line ending forms the empty line that closes the header block before the body.
        blocks.emplace_back("generated " + std::to_string(n), block + end + "body" + end);
    }
    return blocks;
}

}  // namespace

// The body is parsed only when first needed: what is read before must equal a whole parse, and a
// header set before the body was parsed must survive it.
TEST(MimeLazyBody, ReadsAsAWholeParseDoes) {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"crlf", "From: a@example.org\r\nSubject: CRLF\r\nContent-Type: text/plain\r\n\r\nbody\r\n"},
        {"folded and encoded", "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\n continued\nFrom: \"A\" <a@example.org>\n\nbody\n"},
        {"line without a colon", "From: a@example.org\nnot a header line\nSubject: after it\n\nbody\n"},
        {"mbox From line", "From sender@example.org Mon Dec 14 10:00:00 2026\nSubject: mbox\n\nbody\n"},
        {"empty body", "Subject: nothing follows\n\n"},
        {"no empty line", "Subject: headers only\nFrom: a@example.org\n"},
        {"no header", "\nbody without headers\n"},
        {"delimiters in the header block",
         "Content-Type: multipart/mixed; boundary=b\n--b\n--b\nSubject: x\n\n--b\n\npart\n--b--\n"},
        {"repeated names", "Subject: one\nSubject: two\nX-A: 1\nx-a: 2\n\nbody\n"},
        {"content headers among others",
         "From: a@example.org\ncontent-type: text/plain\nSubject: s\nContent-Transfer-Encoding: 7bit\nX-After: 1\n\nbody\n"},
        {"blanks and folds", "Subject:  padded   words \t\r\nX-F: a\r\n  b \r\n\tc\r\nX-E:\r\nX-T:\tv\r\n\r\nbody\r\n"},
        {"8-bit values", "Subject: caf\xc3\xa9\r\nX-W: \xe9t\xe9\r\nFrom: =?utf-8?q?J=C3=B6rg?= <j@example.org>\r\n\r\nbody\r\n"},
        {"lone carriage return", "Subject: a\rb\r\nFrom: a@example.org\r\n\r\nbody\r\n"},
        {"blank before the colon", "Subject : spaced\nFrom: a@example.org\n\nbody\n"},
        {"fold as first line", " folded\nSubject: s\n\nbody\n"},
    };
    for (auto& generated : GeneratedHeaderBlocks()) cases.push_back(std::move(generated));
    for (const auto& entry : std::filesystem::directory_iterator(tvtest::SourcePath("tests/fixtures/messages"))) {
        cases.emplace_back(entry.path().filename().string(), tvtest::ReadBytes(entry.path()));
    }
    for (const auto& [name, raw] : cases) {
        SCOPED_TRACE(name);
        mime::MimeMessage lazy, whole;
        const auto lazyParsed = lazy.Parse(raw);
        const auto wholeParsed = whole.Parse(raw);
        // Both parses must succeed or fail together, and a failure must carry the same code on
        // both sides.
        ASSERT_EQ(static_cast<bool>(lazyParsed), static_cast<bool>(wholeParsed));
        if (!lazyParsed) {
            EXPECT_EQ(lazyParsed.GetError().code, wholeParsed.GetError().code);
            continue;
        }
        const std::int32_t parts = whole.GetPartCount();
        // whole reads its parts before any header, while lazy has had only Parse so far.
        ASSERT_TRUE(whole.SelectPart(0));
        // What a check reads, first: the values of the header map, a header or two.
        EXPECT_EQ(SortedValues(lazy), SortedValues(whole));
        EXPECT_EQ(lazy.GetPartHeader("FROM"), whole.GetPartHeader("FROM"));
        EXPECT_EQ(TopLevelHeaders(lazy), TopLevelHeaders(whole));
        ExpectOnePassReadAsSearched(lazy);
        ExpectOnePassReadAsSearched(whole);
        EXPECT_EQ(lazy.GetHeader(L"subject"), whole.GetHeader(L"subject"));

        ASSERT_TRUE(lazy.SetHeader(L"QueueName", L"Queue \u00e9"));
        ASSERT_TRUE(whole.SetHeader(L"QueueName", L"Queue \u00e9"));
        // Setting a header on lazy must not change the part count found later.
        EXPECT_EQ(lazy.GetPartCount(), parts);
        EXPECT_EQ(TopLevelHeaders(lazy), TopLevelHeaders(whole));
        ExpectOnePassReadAsSearched(lazy);
        ExpectOnePassReadAsSearched(whole);
        const auto lazyText = lazy.Export();
        const auto wholeText = whole.Export();
        ASSERT_TRUE(lazyText && wholeText);
        EXPECT_EQ(*lazyText, *wholeText);
        for (std::int32_t part = 0; part < parts; ++part) {
            ASSERT_TRUE(lazy.SelectPart(part) && whole.SelectPart(part));
            // value_or turns a failed read into a fixed text, so a failure on one side shows up as
            // a mismatch.
            EXPECT_EQ(lazy.GetPartText().value_or("(failed)"), whole.GetPartText().value_or("(failed)")) << "part " << part;
        }

        // A header set before anything is read: seen by what reads it, the rest unchanged, whether
        // the body or the headers are asked for first.
        for (const bool exportFirst : {true, false}) {
            mime::MimeMessage lazySet, wholeSet;
            ASSERT_TRUE(lazySet.Parse(raw) && wholeSet.Parse(raw));
            // wholeSet reads its parts before SetHeader; lazySet does not.
            ASSERT_EQ(wholeSet.GetPartCount(), parts);
            ASSERT_TRUE(lazySet.SetHeader(L"QueueName", L"Queue \u00e9") && wholeSet.SetHeader(L"QueueName", L"Queue \u00e9"));
            EXPECT_EQ(lazySet.GetPartHeader("From"), wholeSet.GetPartHeader("From"));
            if (exportFirst) {
                // In one pass Export reads the body before the header lookups below; in the other
                // the lookups come first.
                EXPECT_EQ(lazySet.Export().value_or("(failed)"), wholeSet.Export().value_or("(failed)"));
            }
            EXPECT_EQ(lazySet.GetHeader(L"queuename"), wholeSet.GetHeader(L"queuename"));
            EXPECT_EQ(SortedValues(lazySet), SortedValues(wholeSet));
            EXPECT_EQ(lazySet.Export().value_or("(failed)"), wholeSet.Export().value_or("(failed)"));
        }
    }
}

TEST(MimeAddress, BareAddressOfCommonForms) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"\"Bob B\" <bob@example.com>", L"bob@example.com"},
        {L"Bob B <bob@example.com>", L"bob@example.com"},
        {L"a@b.example (Name)", L"a@b.example"},
        {L"  plain@example.org  ", L"plain@example.org"},
        {L"First <x@y.example>, other@q.example", L"x@y.example"},
        {L"group: m1@a.example, m2@a.example;", L"m1@a.example"},
        {L"Zo\u00eb <zo\u00eb@ex\u00e4mple.org>", L"zo\u00eb@ex\u00e4mple.org"},
        {L"=?utf-8?q?Andr=C3=A9?= <andre@example.org>", L"andre@example.org"},
        {L"postmaster", L"postmaster"},
    };
    for (const auto& [text, address] : cases) {
        // BareAddress returns a wide Result, while BareAddressOfListItem takes and returns narrow
        // text and gives an empty string on failure.
        const auto bare = mime::BareAddress(text);
        // The wide text is narrowed character by character only to label a failure.
        ASSERT_TRUE(bare) << std::string(text.begin(), text.end());
        EXPECT_EQ(*bare, address);
        EXPECT_EQ(mime::BareAddressOfListItem(ToNarrow(text)), ToNarrow(address));
    }
}

TEST(MimeAddress, TextsWithoutAnAddressFail) {
    // Empty text, only blanks, empty angle brackets, and a group with no members.
    for (const wchar_t* text : {L"", L"   ", L"<>", L"undisclosed-recipients:;"}) {
        const auto bare = mime::BareAddress(text);
        ASSERT_FALSE(bare);
        EXPECT_EQ(bare.GetError().code, mime::kErrorNoAddress);
        EXPECT_EQ(mime::BareAddressOfListItem(ToNarrow(text)), "");
    }
    // The text ends at its first zero.
    EXPECT_EQ(mime::BareAddress(std::wstring(L"a\0b@c.d", 7)), std::wstring(L"a"));
}

TEST(MimeText, OneLineReplacesLineBreaks) {
    // A CRLF becomes two blanks and a lone CR or LF one blank, in both the wide and the narrow
    // overload.
    EXPECT_EQ(mime::OneLine(std::wstring_view(L"a\r\nb\rc\nd")), L"a  b c d");
    EXPECT_EQ(mime::OneLine(std::string_view("x\ny")), "x y");
}
