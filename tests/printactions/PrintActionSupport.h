#pragma once
// Messages with attachments and inline images made by the tests, and the jobs they leave on the
// test CUPS server.
#include "../docspool/PdfFixtures.h"
#include "../docspool/PrintTestSupport.h"
#include "../pagespool/TiffFixture.h"

#include "base/Exception.h"
#include "common/actions/IAction.h"
#include "service/accounts/Config.h"
#include "service/mail/Message.h"

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace printactions {

inline std::string Base64(const std::string& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
        if (at + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        if (at + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 2]);
        text += kDigits[(group >> 18) & 63];
        text += kDigits[(group >> 12) & 63];
        text += at + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        text += at + 2 < bytes.size() ? kDigits[group & 63] : '=';
        if (at % 57 == 54) text += "\r\n";
    }
    return text + "\r\n";
}

// One part after the message's text: an attachment when it has a file name, an inline part when
// it has a content id.
struct Part {
    std::string fileName;
    std::string contentType;
    std::string bytes;
    std::string contentId;  // as written, brackets included
};

// A multipart message: the text part (HTML when it starts with "<"), then the parts.
inline std::string MultipartMessage(const std::string& subject, const std::string& text, const std::vector<Part>& parts,
                                    const std::string& from = "Alice Sender <alice@example.org>") {
    const std::string boundary = "=-tavrel-test-boundary";
    std::string raw = "From: " + from + "\r\nTo: bob@example.com\r\nSubject: " + subject +
                      "\r\nDate: Tue, 02 Jan 2024 10:20:30 +0100\r\nMIME-Version: 1.0\r\n"
                      "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    raw += "--" + boundary + "\r\nContent-Type: " + std::string(text.rfind('<', 0) == 0 ? "text/html" : "text/plain") +
           "; charset=utf-8\r\n\r\n" + text + "\r\n";
    for (const Part& part : parts) {
        raw += "--" + boundary + "\r\nContent-Type: " + part.contentType + "\r\nContent-Transfer-Encoding: base64\r\n";
        if (!part.fileName.empty()) raw += "Content-Disposition: attachment; filename=\"" + part.fileName + "\"\r\n";
        if (!part.contentId.empty()) raw += "Content-ID: " + part.contentId + "\r\n";
        raw += "\r\n" + Base64(part.bytes);
    }
    return raw + "--" + boundary + "--\r\n";
}

// A one-page PDF that shows the text.
inline std::string TextPdf(const std::string& text) {
    const std::string content = "BT /F1 24 Tf 72 700 Td (" + text + ") Tj ET";
    return printtest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                               "/Resources << /Font << /F1 5 0 R >> >> >>",
                               "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// The jobs captured so far, to tell them from the ones a test makes.
inline std::set<std::filesystem::path> JobsSoFar() {
    std::set<std::filesystem::path> jobs;
    for (const auto& job : printtest::CapturedJobs()) jobs.insert(job.data);
    return jobs;
}

// Waits for a job made after `before` that passes the test.
inline std::optional<printtest::CapturedJob> NewJob(const std::set<std::filesystem::path>& before,
                                                    const std::function<bool(const printtest::CapturedJob&)>& test) {
    return printtest::WaitForJob([&](const printtest::CapturedJob& job) { return !before.contains(job.data) && test(job); });
}

// Runs the action on the message as its account would; the failure, if any.
inline std::optional<Exception> RunAction(IAction& action, std::shared_ptr<Message>& message, Config& config) {
    std::shared_ptr<MailProtocol> protocol;
    try {
        action.Run(message, protocol, config);
    } catch (const Exception& e) {
        return e;
    }
    return std::nullopt;
}

inline std::string Queue(const char* setting) { return tvtest::PeerSetting(setting); }

inline bool OnQueue(const printtest::CapturedJob& job, const std::string& queue) {
    return job.data.filename().string().rfind(queue + "-", 0) == 0;
}

// A colour of the test's own, to find its page among those of tests running beside it.
struct Colour {
    int r, g, b;
    bool Near(const printtest::PdfImage::Rgb& seen) const {
        return std::abs(seen.r - r) < 16 && std::abs(seen.g - g) < 16 && std::abs(seen.b - b) < 16;
    }
};
inline Colour ColourOf(const std::string& token) {
    const auto hash = std::hash<std::string>{}(token);
    return {40 + static_cast<int>(hash % 176), 40 + static_cast<int>((hash >> 8) % 176),
            40 + static_cast<int>((hash >> 16) % 176)};
}
inline printtest::PdfImage::Rgb CentreColour(const std::filesystem::path& pdf, int page = 1) {
    const auto image = printtest::RenderPdfPage(pdf, page, 10);
    return image.At(image.width / 2, image.height / 2);
}

}  // namespace printactions
