#pragma once
#include <memory>
#include <string>

namespace platform::mime {
class MimeMessage;
}

// Builds an outgoing message (the forward action's): headers, a plain-text body, and the whole
// text as it is sent. Every failure throws MIMEException.
class MimeBuilder {
public:
    // A new empty message.
    MimeBuilder();
    ~MimeBuilder();
    MimeBuilder(const MimeBuilder&) = delete;
    MimeBuilder& operator=(const MimeBuilder&) = delete;

    // Gives the message its date, identifier and MIME version; called once, right after construction.
    void Prepare();
    void SetHeader(const std::wstring& name, const std::wstring& value);
    // The body: the text up to its first zero character, followed by one carriage return.
    void SetText(const std::wstring& text);
    // Empty when the header is absent.
    std::wstring GetHeader(const std::wstring& name) const;
    // The whole message with CRLF line ends.
    std::string Export() const;
    // Deletes the message; later calls fail.
    void Free();

private:
    std::unique_ptr<platform::mime::MimeMessage> message_;
};
