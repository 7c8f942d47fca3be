#pragma once
#include "platform/smtp/SmtpSubmission.h"

#include <optional>
#include <string>

class MimeBuilder;

// Sends a built message to the configured SMTP server. Connect and Authenticate check and keep the
// settings; Send holds the whole dialogue in one connection, so a failure of any step is reported
// there, by the step it belongs to: connecting (line 30), logging in (line 84) or sending (line 70,
// after a log line naming the message). Every failure throws SMTPException.
class SmtpClient {
public:
    SmtpClient();
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    // `authenticated`: the server needs a login (given by Authenticate); `secure`: STARTTLS on 587,
    // or TLS on 465 when 587 refuses the connection.
    void Connect(const std::wstring& server, bool authenticated, bool secure);
    void Authenticate(const std::wstring& userName, const std::wstring& password);
    // Sends the message from the bare address of its "From" header to that of its "To" header.
    void Send(MimeBuilder& message);
    void Disconnect();

private:
    std::optional<platform::smtp::Server> server_;
    std::optional<platform::smtp::Login> login_;
};
