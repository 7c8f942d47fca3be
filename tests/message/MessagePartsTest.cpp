/*
 * Tests how Message numbers and describes parts: depth-first numbering that counts containers, and
 * per-part content type, file name and attachment decision. It also covers part-header lookup in
 * any case, an attached message counted as one part, unclosed, empty or boundary-less multiparts,
 * and SelectPart's range check. Walk selects each part in turn and records a PartView, so it
 * leaves the last part selected.
 */
#include "MessageSupport.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tvtest::LoadMessage;

namespace {

// A copy of what a rule sees of one part, so it can be compared after the selection moves on.
struct PartView {
    std::wstring contentType;
    std::string fileName;
    bool attachment;
};

std::vector<PartView> Walk(Message& message) {
    std::vector<PartView> parts;
    for (std::int32_t i = 0; i < message.GetPartCount(); ++i) {
        message.SelectPart(i);
        parts.push_back({message.GetContentType(), message.GetPartFileName(), message.IsAttachment()});
    }
    return parts;
}

}  // namespace

TEST(MessageParts, NumbersNestedPartsDepthFirstWithContainers) {
    auto message = LoadMessage("related.eml");
    const auto parts = Walk(*message);
    // Part 0 is the mixed container, 1 the related container inside it, 2 and 3 its HTML and PNG,
    // and 4 the PDF back in the mixed container.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0].contentType, L"multipart/mixed; boundary=\"mixed\"");
    EXPECT_EQ(parts[1].contentType, L"multipart/related; boundary=\"rel\"; type=\"text/html\"");
    EXPECT_EQ(parts[2].contentType, L"text/html; charset=utf-8");
    EXPECT_EQ(parts[3].contentType, L"image/png");
    // The file name keeps the case it was written in.
    EXPECT_EQ(parts[4].fileName, "Report.PDF");
    EXPECT_TRUE(parts[4].attachment);
    // An inline image in the related container does not count as an attachment.
    EXPECT_FALSE(parts[3].attachment);
    message->SelectPart(3);
    EXPECT_EQ(message->GetPartHeader("Content-ID"), "<logo@x>");
    EXPECT_EQ(message->GetPartHeader("content-id"), "<logo@x>");
}

TEST(MessageParts, AttachmentTestFollowsNameAndDisposition) {
    auto message = LoadMessage("dispositions.eml");
    const auto parts = Walk(*message);
    ASSERT_EQ(parts.size(), 9u);
    struct Expected {
        std::string fileName;
        bool attachment;
        const char* why;
    };
    // By these rows a part is an attachment when its disposition is exactly lower-case
    // "attachment" with a name present, or when its name ends in a printable extension under any
    // disposition.
    const Expected expected[] = {
        {"", false, "the message as a whole"},
        {"x.txt", false, "disposition \"Attachment\" differs from \"attachment\""},
        {"a.txt", false, "the cut disposition keeps its space"},
        {"readme", true, "no dot, disposition attachment"},
        {"", false, "disposition attachment without a name"},
        {"scan.TIF", true, "printable extension in the content-type name"},
        {"R\xC3\xA9sum\xC3\xA9 final.pdf", true, "RFC 2231 continued and encoded name, inline"},
        {"loud.txt", false, "upper-case disposition"},
        {"", false, "inline body"},
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].fileName, expected[i].fileName) << "part " << i << ": " << expected[i].why;
        EXPECT_EQ(parts[i].attachment, expected[i].attachment) << "part " << i << ": " << expected[i].why;
    }
    message->SelectPart(2);
    // The disposition is returned as written, trailing blank and letter case included.
    EXPECT_EQ(message->GetContentDisposition(), L"attachment ");
    message->SelectPart(1);
    EXPECT_EQ(message->GetContentDisposition(), L"Attachment");
    message->SelectPart(4);
    EXPECT_EQ(message->GetContentDisposition(), L"attachment");
}

TEST(MessageParts, PrintableExtensions) {
    // The whole extension, without its dot, must match pdf, tif or tiff in any letter case.
    for (const char* yes : {"pdf", "PDF", "tif", "TIF", "tiff", "Tiff"}) EXPECT_TRUE(Message::IsPrintableExtension(yes)) << yes;
    // Empty, shorter, longer, blank-padded or dotted extensions all fail.
    for (const char* no : {"", "pd", "pdfx", "txt", "tif ", ".pdf"}) EXPECT_FALSE(Message::IsPrintableExtension(no)) << no;
}

TEST(MessageParts, AttachedMessageIsOnePart) {
    auto message = LoadMessage("forwarded.eml");
    // Three parts: the container, the body and the attached message, whose own parts are not
    // counted.
    ASSERT_EQ(message->GetPartCount(), 3);
    message->SelectPart(2);
    EXPECT_EQ(message->GetPartFileName(), "inner.eml");
    EXPECT_TRUE(message->IsAttachment());
    EXPECT_EQ(message->GetContentDisposition(), L"attachment");
    // GetPartText gives the attached message's raw text, headers included.
    const std::string text = message->GetPartText();
    EXPECT_NE(text.find("Subject: Inner"), std::string::npos) << text;
    EXPECT_NE(text.find("<p>inner html</p>"), std::string::npos) << text;
    // The inner HTML is the attachment's, not the body.
    EXPECT_EQ(message->GetBodyHtml(), L"See&nbsp;the&nbsp;attached&nbsp;message.");
}

TEST(MessageParts, UnclosedMultipartKeepsItsParts) {
    auto message = LoadMessage("unclosed.eml");
    ASSERT_EQ(message->GetPartCount(), 3);
    message->SelectPart(2);
    EXPECT_EQ(message->GetBodyText(), L"<b>second part, never closed</b>\r\n");
    // The HTML from the unclosed part is returned unchanged, with its trailing CRLF kept because
    // no boundary follows it.
    EXPECT_EQ(message->GetBodyHtml(), L"<b>second part, never closed</b>\r\n");
}

TEST(MessageParts, EmptyPartsGiveEmptyTexts) {
    auto message = LoadMessage("emptypart.eml");
    ASSERT_EQ(message->GetPartCount(), 3);
    message->SelectPart(1);
    EXPECT_EQ(message->GetBodyText(), L"");
    message->SelectPart(2);
    EXPECT_TRUE(message->IsAttachment());
    // An empty attachment gives empty text, and with no body part GetBodyHtml gives an empty
    // string.
    EXPECT_EQ(message->GetPartText(), "");
    EXPECT_EQ(message->GetBodyHtml(), L"");
}

TEST(MessageParts, ContainerWithoutBoundaryIsBestEffort) {
    auto message = LoadMessage("no-boundary.eml");
    // Only the absence of failures is checked, since the part count for a missing boundary is not
    // fixed.
    EXPECT_GE(message->GetPartCount(), 1);
    for (std::int32_t i = 0; i < message->GetPartCount(); ++i) {
        message->SelectPart(i);
        message->GetBodyText();
    }
    message->GetBodyHtml();
}

TEST(MessageParts, SelectingAMissingPartThrows) {
    auto message = LoadMessage("plain.eml");
    // Covers a negative index, one past the last part and a far-off index.
    for (const std::int32_t index : {-1, 1, 1000}) {
        try {
            message->SelectPart(index);
            ADD_FAILURE() << index;
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetMessage(), L"Error: The message has no part with that number (316 message)");
        }
    }
    EXPECT_EQ(message->GetContentType(), L"text/plain; charset=us-ascii");  // selection unchanged
}
