#include "common/actions/ActionPrintBody.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "common/GlobalMemory.h"
#include "common/Log.h"
#include "base/Strings.h"
#include "common/TempFile.h"
#include "platform/fs/FileAccess.h"
#include "platform/fs/FileStatus.h"
#include "service/mail/Message.h"
#include "service/html/PrintWithDocument.h"
#include "service/print/RawPrint.h"
#include "service/html/HTMLParser.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr std::wstring_view kPlainTextMarker = L"<!--cont-->";
constexpr std::int32_t kEveryPage = 999;

// A template that cannot be read is named in the failure, which keeps the system's code. The
// template belongs to the installation, so no message is to blame: the failure is the environment's.
[[noreturn]] void ThrowTemplateError(const std::wstring& path, std::uint32_t code, std::uint32_t line) {
    throw Exception(L"Cannot read the print template " + path + L": " + Exception(code, line, L"actions").GetMessage(),
                    code)
        .SetKind(platform::FailureKind::Environment);
}

// The print template as it is now: read on every run, so an edited file counts at once. The text
// ends at its first zero byte; files written here are UTF-8, older ones single-byte text.
std::wstring ReadPrintTemplate() {
    namespace fs = platform::fs;
    const std::wstring path = GetTemplatePath();
    const auto fd = fs::OpenForReading(PathFromWide(path));
    if (!fd) ThrowTemplateError(path, fd.GetError().code, 44);
    const auto status = fs::StatusOf(fd->Get());
    if (!status) ThrowTemplateError(path, status.GetError().code, 52);
    auto bytes = fs::ReadToEnd(fd->Get());
    if (!bytes) ThrowTemplateError(path, bytes.GetError().code, 63);
    if (const auto zero = bytes->find('\0'); zero != std::string::npos) bytes->resize(zero);
    return ToWide(*bytes, IsValidUtf8(*bytes) ? CP_UTF8 : CP_LATIN1);
}

// The placeholders filled in one pass over the template's own text: a value is never searched
// again, so a subject that reads "{Body}" prints as those six characters and cannot multiply the
// body.
std::wstring FillPlaceholders(const std::wstring& text, Message& message) {
    struct Header {
        std::wstring_view placeholder;
        const wchar_t* name;
    };
    static constexpr std::array<Header, 6> kHeaders{{{L"{Account}", L"QueueName"},
                                                     {L"{To}", L"To"},
                                                     {L"{Cc}", L"Cc"},
                                                     {L"{From}", L"From"},
                                                     {L"{Sent}", L"Date"},
                                                     {L"{Subject}", L"Subject"}}};
    constexpr std::wstring_view kBody = L"{Body}";
    // The headers are read before the body, which leaves another part current.
    std::array<std::wstring, kHeaders.size()> values;
    for (std::size_t i = 0; i < kHeaders.size(); ++i) values[i] = TextToHtml(message.GetHeader(kHeaders[i].name), false);
    std::optional<std::wstring> body;

    std::wstring filled;
    filled.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::wstring_view rest = std::wstring_view(text).substr(at);
        std::size_t taken = 0;
        if (rest.front() == L'{') {
            for (std::size_t i = 0; i < kHeaders.size() && taken == 0; ++i) {
                if (rest.starts_with(kHeaders[i].placeholder)) {
                    filled += values[i];
                    taken = kHeaders[i].placeholder.size();
                }
            }
            if (taken == 0 && rest.starts_with(kBody)) {
                if (!body) {
                    body = message.GetBodyHtml();
                    // Room for the rest at once: growing past a large body would double it.
                    filled.reserve(filled.size() + body->size() + (text.size() - at));
                }
                filled += *body;
                taken = kBody.size();
            }
        }
        if (taken == 0) {
            filled += rest.front();
            taken = 1;
        }
        at += taken;
    }
    return filled;
}

// Every image part with a content id, under the id without its brackets; a later part with the
// same id wins. A part that is empty or cannot be read is left out, so its picture shows as
// missing instead of failing the whole print. Types are read in any case, and an id that some
// mail programs write without its brackets is taken as it stands.
void StoreInlineImages(Message& message, HTMLImageMap& images) {
    const std::int32_t count = message.GetPartCount();
    for (std::int32_t part = 0; part < count; ++part) {
        message.SelectPart(part);
        std::wstring key = ToWide(message.GetPartHeader("content-id"));
        if (key.size() >= 2 && key.front() == L'<' && key.back() == L'>') key = key.substr(1, key.size() - 2);
        if (key.empty() || ToLower(message.GetContentType()).find(L"image") == std::wstring::npos) continue;
        try {
            const TempFile file;
            message.SavePartToFile(file.GetPath());
            images[key] = ReadFileIntoGlobalMemory(file.GetPath());
        } catch (const Exception& e) {
            images.erase(key);
            Log::Instance().SendMsg(L"Inline image " + key + L" left out: " + e.GetMessage());
        }
    }
}

// Every occurrence of `from`, left to right, none overlapping the one before.
void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
    std::wstring result;
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, start)) {
        result.append(text, start, at - start).append(to);
        start = at + from.size();
    }
    text = result.append(text, start);
}

// The filled template as text for a printer that takes it as it is: the marker goes and the HTML
// that the values were escaped into is turned back.
std::string PlainText(std::wstring text) {
    ReplaceAll(text, kPlainTextMarker, L"");
    ReplaceAll(text, L"&lt;", L"<");
    ReplaceAll(text, L"&gt;", L">");
    ReplaceAll(text, L"&quot;", L"\"");
    ReplaceAll(text, L"&amp;", L"&");
    ReplaceAll(text, L"&nbsp;", L" ");
    ReplaceAll(text, L"<br>", L"\r\n");
    return ToNarrow(text, CP_UTF8);
}

}  // namespace

void PrintBody::Perform(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>&, Config&) {
    const std::wstring printTemplate = ReadPrintTemplate();
    // Decided on the template alone: a value that holds the marker changes nothing.
    const bool plainText = printTemplate.find(kPlainTextMarker) != std::wstring::npos;
    std::wstring text = FillPlaceholders(printTemplate, *message);
    // The parser owns the tree; every copy is a job of its own, laid out afresh. The pictures go
    // in before the parse, as an img tag loads its "cid:" picture when it is read; they are
    // collected in both modes.
    HTMLParser parser;
    StoreInlineImages(*message, parser.Images());
    message->SelectPart(0);
    if (plainText) {
        RawPrintData(settings_.printername, PlainText(std::move(text)));
        return;
    }
    HTMLBlockContainer* root = parser.Parse(text);
    // The tree holds every word: a large body's text goes before the layout needs its room.
    std::wstring().swap(text);
    const std::int32_t jobs = settings_.copies > 0 ? settings_.copies : 1;
    const std::int32_t lastPage = settings_.printallpages == 0 ? kEveryPage : settings_.pages;
    const PrinterDevMode* stored = settings_.devmode.Get() ? &settings_.devmode : nullptr;
    for (std::int32_t copy = 0; copy < jobs; ++copy) {
        PrintWithDocument(*root, settings_.printername.c_str(), stored, lastPage);
    }
}
