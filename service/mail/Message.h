#pragma once
#include "base/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform::mime {
class MimeMessage;
}

// One received e-mail: the raw text parsed into parts, with the header values, the body as text
// and as HTML, the attachment test, saving, and the key under which handled messages are recorded.
//
// Part 0 is the message as a whole; nested parts are numbered from 1, depth first. Every
// part-level operation works on the current part, which SelectPart and GetBodyHtml change.
// Narrow texts are UTF-8.
class Message {
public:
    // Parses the raw bytes; throws Exception (source "message") when they hold no message.
    Message(const char* raw, std::size_t length, std::uint32_t index);
    // The same, keeping the text itself rather than a copy.
    Message(std::string&& raw, std::uint32_t index);
    ~Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    // The first mark runs the hook before it sets the flag; a hook that throws leaves the message
    // unmarked.
    void MarkForDeletion() {
        if (!delete_ && onMarkForDeletion_) onMarkForDeletion_();
        delete_ = true;
    }
    // What the check must do the moment a delete action has run (note a POP3 deletion that must
    // survive a crash), not only after the whole list.
    void OnMarkForDeletion(std::function<void()> hook) { onMarkForDeletion_ = std::move(hook); }
    bool IsMarkedForDeletion() const { return delete_; }
    void MarkRemoved() { removed_ = true; }
    bool IsRemoved() const { return removed_; }
    // The message number on the server; 0 for a message read from a file.
    std::uint32_t GetIndex() const { return index_; }

    // The parts read; the first call logs how many were left unread, when any were.
    std::int32_t GetPartCount();
    void SelectPart(std::int32_t index);
    std::int32_t GetSelectedPart() const;

    // Headers of the current part, decoded; empty when absent. Names compare without case.
    std::string GetPartHeader(const std::string& name);
    std::wstring GetHeader(const std::wstring& name);
    std::wstring GetContentType();
    // The content-disposition up to its first ";", as written.
    std::wstring GetContentDisposition();
    std::wstring GetFrom();
    std::string GetPartFileName();

    static bool IsPrintableExtension(const std::string& extension);
    bool IsAttachment();
    bool IsUtf8();

    // The current part's content, decoded and converted to UTF-8 from its charset.
    std::string GetPartText();
    std::wstring GetBodyText();
    // The text a reply quotes: the current part's text, or for a container its first text/plain
    // part that is no attachment, else its first such text/html part. The current part stays.
    std::wstring GetReplyText();
    // The body to print, as HTML: an HTML part, else a plain-text part turned into HTML, else the
    // message itself. Leaves the part that gave it current.
    std::wstring GetBodyHtml();

    // Sets a top-level header (line breaks in the value become spaces). The header map, and so
    // the key, keeps the headers the message was built with.
    void SetHeader(const std::wstring& name, const std::wstring& value);

    void SavePartToFile(const std::wstring& path);
    void SaveToFile(const std::wstring& path);
    // The whole message as SaveToFile writes it.
    std::string Export() const;
    // The same into an open descriptor, which stays open, without a whole copy in memory; the
    // failure's text is the system's reason for a failed write.
    platform::Result<void> ExportTo(int fd) const;

    // MD5 of the top-level header values, in the byte order of their names, as 32 hex digits.
    std::wstring GetKey() const;

    // True the first time only: a fault of the message reported once although several actions
    // meet it (its unreadable Date header).
    bool FirstDateFault() { return !std::exchange(dateFaultReported_, true); }

    // The top-level headers as the message was built: one value per distinct name.
    const std::map<std::string, std::string>& GetHeaders() const { return headers_; }

private:
    void ReadHeaders();
    // Throws the failure with the library's text and the source line "message" texts carry.
    static void Check(const platform::Result<void>& done, std::uint32_t line);

    bool delete_ = false;
    std::function<void()> onMarkForDeletion_;
    bool removed_ = false;
    bool dateFaultReported_ = false;
    bool unreadPartsReported_ = false;
    std::unique_ptr<platform::mime::MimeMessage> mime_;
    std::uint32_t index_ = 0;
    std::map<std::string, std::string> headers_;
};
