/*
 * Wraps one parsed MIME message for the mail actions. Construction initialises the library, parses
 * the raw text and copies part 0's headers into a map. GetKey hashes that map, and later SetHeader
 * calls do not change it. Part-level reads go through the library's current part, and GetReplyText
 * and GetBodyHtml walk the parts by selecting each in turn. Library failures become Exception with
 * the source "message" and a fixed line.
 */
#include "service/mail/Message.h"

#include "base/Exception.h"
#include "common/Log.h"
#include "common/MD5.h"
#include "base/Strings.h"
#include "platform/mime/MimeMessage.h"

#include <string_view>

namespace mime = platform::mime;

namespace {

// Source lines that the exception texts of a message carry.
constexpr std::uint32_t kLineInitialise = 28;
constexpr std::uint32_t kLineImport = 40;
constexpr std::uint32_t kLineSelectFirstPart = 55;
constexpr std::uint32_t kLineTextLength = 93;
constexpr std::uint32_t kLineSaveToFile = 258;
constexpr std::uint32_t kLineSavePartToFile = 266;
constexpr std::uint32_t kLineSetHeader = 285;
constexpr std::uint32_t kLineSelectPart = 316;

bool Contains(std::wstring_view text, std::wstring_view what) { return text.find(what) != std::wstring_view::npos; }

}  // namespace

// A null pointer is read as an empty text, whatever the length says.
Message::Message(const char* raw, std::size_t length, std::uint32_t index)
    : Message(std::string(raw ? raw : "", raw ? length : 0), index) {}

Message::Message(std::string&& raw, std::uint32_t index) : index_(index) {
    Check(mime::Initialise(), kLineInitialise);
    auto parsed = mime::MimeMessage::FromText(std::move(raw));
    // Check turns the parse failure into the thrown Exception, so the dereference below is reached
    // only for a parsed message.
    if (!parsed) Check(parsed.GetError(), kLineImport);
    mime_ = std::move(*parsed);
    // Headers are read once, from part 0, so the map holds the message's top-level headers as
    // received.
    ReadHeaders();
}

Message::~Message() = default;

void Message::Check(const platform::Result<void>& done, std::uint32_t line) {
    // The library's UTF-8 text becomes the exception's text, and the failure's kind is copied onto
    // it.
    if (!done) throw Exception(ToWide(done.GetError().text, CP_UTF8), line, L"message").SetKind(done.GetError().kind);
}

void Message::ReadHeaders() {
    Check(mime_->SelectPart(0), kLineSelectFirstPart);
    // try_emplace keeps the first value the library lists for a name; a second header with the
    // same name leaves the map unchanged.
    for (auto& [name, value] : mime_->GetPartHeaderValues()) headers_.try_emplace(std::move(name), std::move(value));
}

std::int32_t Message::GetPartCount() {
    const std::int32_t count = mime_->GetPartCount();
    // Whatever walks the parts (attachments, pictures, the body) misses those left unread: once
    // for the message, the log says so rather than leaving them out without a word.
    if (!unreadPartsReported_) {
        if (const std::size_t unread = mime_->PartsLeftUnread(); unread > 0) {
            unreadPartsReported_ = true;
            // The count includes part 0, the whole message, so count - 1 is the number of nested
            // parts read; e.g. a count of 5 logs "Only the first 4 parts".
            Log::Instance().SendMsg(L"Only the first " + std::to_wstring(count - 1) + L" parts of the message are read, " +
                                    std::to_wstring(unread) + L" more are left unread");
        }
    }
    return count;
}

void Message::SelectPart(std::int32_t index) {
    Check(mime_->SelectPart(index), kLineSelectPart);
}

std::int32_t Message::GetSelectedPart() const { return mime_->GetSelectedPart(); }

// An absent header reads as empty text rather than failing.
std::string Message::GetPartHeader(const std::string& name) { return mime_->GetPartHeader(name).value_or(std::string()); }

std::wstring Message::GetHeader(const std::wstring& name) { return ToWide(GetPartHeader(ToNarrow(name))); }

std::wstring Message::GetContentType() { return ToWide(GetPartHeader("content-type")); }

std::wstring Message::GetContentDisposition() {
    const std::string disposition = GetPartHeader("content-disposition");
    // Without a ';', find gives npos and substr keeps the whole value; e.g. "attachment;
    // filename=a.pdf" gives "attachment".
    return ToWide(std::string_view(disposition).substr(0, disposition.find(';')));
}

std::wstring Message::GetFrom() { return ToWide(GetPartHeader("From")); }

std::string Message::GetPartFileName() { return mime_->GetPartFileName(); }

bool Message::IsPrintableExtension(const std::string& extension) {
    const std::string lower = ToLowerNarrow(extension);
    return lower == "pdf" || lower == "tiff" || lower == "tif";
}

bool Message::IsAttachment() {
    const std::string fileName = GetPartFileName();
    // A part with no file name is never an attachment, whatever its disposition says.
    if (fileName.empty()) return false;
    if (const auto dot = fileName.rfind('.'); dot != std::string::npos) {
        // pdf, tiff and tif files count even when shown inline; any other name also needs a
        // disposition of exactly "attachment", case included.
        if (IsPrintableExtension(fileName.substr(dot + 1))) return true;
    }
    return GetContentDisposition() == L"attachment";
}

bool Message::IsUtf8() {
    const std::wstring contentType = GetContentType();
    std::size_t start = 0;
    // Using <= lets the piece after the last ';' be examined; end + 1 then passes the size and
    // ends the loop. E.g. "text/plain; charset=UTF-8" yields "text/plain", then "charset=utf-8",
    // which matches.
    while (start <= contentType.size()) {
        const std::size_t end = std::min(contentType.find(L';', start), contentType.size());
        const std::wstring piece = ToLower(Trim(std::wstring_view(contentType).substr(start, end - start)));
        // The rest after "charset" only has to contain utf-8, so a quoted value such as
        // charset="UTF-8" matches too.
        if (piece.starts_with(L"charset") && Contains(std::wstring_view(piece).substr(7), L"utf-8")) return true;
        start = end + 1;
    }
    return false;
}

std::string Message::GetPartText() {
    auto text = mime_->GetPartText();
    if (!text) Check(text.GetError(), kLineTextLength);
    // Zero bytes are left out, as HTML leaves them out of a body: the text ended at the first one,
    // and a body that held one lost all after it on paper and to the rules.
    std::erase(*text, '\0');
    return std::move(*text);
}

// The part text is UTF-8 whatever the part's charset was, so both cases read it as UTF-8.
std::wstring Message::GetBodyText() { return ToWide(GetPartText(), IsUtf8() ? CP_UTF8 : CP_ACP); }

std::wstring Message::GetReplyText() {
    // The starting part is noted so that it can be selected again after the search.
    const std::int32_t current = GetSelectedPart();
    // A part that is not a container is quoted itself.
    if (!ToLower(GetContentType()).starts_with(L"multipart/")) return GetBodyText();
    std::wstring found;
    for (const wchar_t* type : {L"text/plain", L"text/html"}) {
        // Only parts after the current one are searched. The loop stops at the first non-empty
        // text, so an empty text/plain part lets the search go on.
        for (std::int32_t part = current + 1; part < GetPartCount() && found.empty(); ++part) {
            SelectPart(part);
            // A part is skipped if its file name makes it an attachment, or if its disposition
            // mentions attachment in any case.
            if (IsAttachment() || Contains(ToLower(GetContentDisposition()), L"attachment")) continue;
            if (!Contains(ToLower(GetContentType()), type)) continue;
            found = GetBodyText();
        }
        if (!found.empty()) break;
    }
    // The caller's part is current again even when nothing was found; an empty result means that
    // no part qualified.
    SelectPart(current);
    return found;
}

std::wstring Message::GetBodyHtml() {
    enum class Pass { Html, Plain };
    // Every HTML part is tried before any plain-text part, and each pass starts again at part 1. A
    // multipart/related container is skipped itself, but the parts inside it are not.
    for (const Pass pass : {Pass::Html, Pass::Plain}) {
        for (std::int32_t part = 1; part < GetPartCount(); ++part) {
            SelectPart(part);
            const std::wstring disposition = ToLower(GetContentDisposition());
            const std::wstring contentType = ToLower(GetContentType());
            if (Contains(disposition, L"attachment") || Contains(contentType, L"multipart/related")) continue;
            if (pass == Pass::Html && Contains(contentType, L"text/html")) return GetBodyText();
            // The part that gave the body stays selected on return.
            if (pass == Pass::Plain && Contains(contentType, L"text/plain")) return TextToHtml(GetBodyText(), true);
        }
    }
    // When no nested part qualifies, as in a single-part message, part 0 itself is the body.
    SelectPart(0);
    // This compares exactly, so a disposition written as "Attachment" still yields a body.
    if (GetContentDisposition() == L"attachment") return std::wstring();
    if (Contains(ToLower(GetContentType()), L"text/html")) return GetBodyText();
    return TextToHtml(GetBodyText(), true);
}

void Message::SetHeader(const std::wstring& name, const std::wstring& value) {
    Check(mime_->SetHeader(name, value), kLineSetHeader);
}

void Message::SavePartToFile(const std::wstring& path) {
    Check(mime_->SavePartContent(path), kLineSavePartToFile);
}

void Message::SaveToFile(const std::wstring& path) {
    Check(mime_->ExportToFile(path), kLineSaveToFile);
}

std::string Message::Export() const {
    auto text = mime_->Export();
    // An export failure carries the same line as SaveToFile's.
    if (!text) Check(text.GetError(), kLineSaveToFile);
    return std::move(*text);
}

// Failures are returned here rather than thrown.
platform::Result<void> Message::ExportTo(int fd) const { return mime_->ExportTo(fd); }

std::wstring Message::GetKey() const {
    std::string values;
    // Only the values enter the hash, joined without separators; the header names do not.
    for (const auto& [name, value] : headers_) values += value;
    return MD5HexDigest(values);
}
