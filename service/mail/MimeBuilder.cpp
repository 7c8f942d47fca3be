/*
 * Wraps one MIME library message for building outgoing mail. Construction initialises the library
 * and creates the message, the setters and Export pass through to it, and Free drops it. Failures
 * throw MIMEException with the library's code, a fixed line and the source "mime". After Free,
 * SetHeader, SetText and Export throw, while Prepare does nothing and GetHeader reads as absent.
 */
#include "service/mail/MimeBuilder.h"

#include "platform/mime/MimeMessage.h"
#include "service/mail/MIMEException.h"

namespace mime = platform::mime;

namespace {
constexpr const wchar_t* kMimeSource = L"mime";
}

MimeBuilder::MimeBuilder() {
    if (auto ready = mime::Initialise(); !ready) throw MIMEException(ready.GetError().code, 9, kMimeSource);
    message_ = std::make_unique<mime::MimeMessage>();
    // A message that could not be made has no part 0.
    if (message_->GetPartCount() == 0) throw MIMEException(mime::kErrorInitialise, 15, kMimeSource);
}

MimeBuilder::~MimeBuilder() = default;

void MimeBuilder::Prepare() {
    // Without a message this does nothing rather than throwing.
    if (message_) message_->Prepare();
}

void MimeBuilder::SetHeader(const std::wstring& name, const std::wstring& value) {
    if (!message_) throw MIMEException(mime::kErrorInitialise, 28, kMimeSource);
    if (auto set = message_->SetHeader(name, value); !set) throw MIMEException(set.GetError().code, 28, kMimeSource);
}

void MimeBuilder::SetText(const std::wstring& text) {
    if (!message_) throw MIMEException(mime::kErrorInitialise, 37, kMimeSource);
    // Going through c_str() drops everything from the first zero character onward; e.g. a text of
    // a, b, a zero, then c gives "ab\r".
    const std::wstring body = std::wstring(text.c_str()) + L"\r";
    if (auto set = message_->SetBodyText(body); !set) throw MIMEException(set.GetError().code, 37, kMimeSource);
}

std::wstring MimeBuilder::GetHeader(const std::wstring& name) const {
    // After Free, every header reads as absent.
    if (!message_) return std::wstring();
    return message_->GetHeader(name).value_or(std::wstring());
}

std::string MimeBuilder::Export() const {
    if (!message_) throw MIMEException(mime::kErrorExport, 64, kMimeSource);
    auto text = message_->Export();
    if (!text) throw MIMEException(text.GetError().code, 64, kMimeSource);
    return std::move(*text);
}

void MimeBuilder::Free() { message_.reset(); }
