/*
 * Keeps checked SMTP settings and submits one built message per Send. Connect stores the server
 * only after its name passes the check. Authenticate needs a stored server and stores checked
 * credentials. Send exports the message, takes the bare From and To addresses and makes one
 * submission call. The failure's phase picks the line that the SMTPException carries, and
 * Disconnect forgets both settings.
 */
#include "service/mail/SmtpClient.h"

#include "common/Log.h"
#include "base/Strings.h"
#include "platform/curl/CurlLibrary.h"
#include "platform/mime/MimeMessage.h"
#include "service/mail/MimeBuilder.h"
#include "service/mail/SMTPException.h"

namespace curl = platform::curl;
namespace smtp = platform::smtp;

namespace {

constexpr const wchar_t* kSmtpSource = L"smtp";

// The bare address of a header, UTF-8; empty when the header holds none.
std::string BareAddress(const std::wstring& header) {
    return ToNarrow(platform::mime::BareAddress(header).value_or(std::wstring()), CP_UTF8);
}

}  // namespace

SmtpClient::SmtpClient() {
    if (!curl::InitialiseLibrary()) throw SMTPException(curl::MakeFailure(curl::kSmtpInitialise), 11, kSmtpSource);
}

SmtpClient::~SmtpClient() { Disconnect(); }

void SmtpClient::Connect(const std::wstring& server, bool /*authenticated*/, bool secure) {
    // Dropping the old server and login first means that a failed check leaves the client
    // unconnected, so Authenticate and Send then fail as not connected.
    Disconnect();
    smtp::Server settings{ToNarrow(server, CP_UTF8), secure};
    // The text up to a zero would hide the zero from the check.
    if (server.find(L'\0') != std::wstring::npos) settings.host.push_back('\0');
    if (auto failure = smtp::CheckServerName(settings.host)) throw SMTPException(*failure, 30, kSmtpSource);
    server_ = std::move(settings);
}

void SmtpClient::Authenticate(const std::wstring& userName, const std::wstring& password) {
    if (!server_) throw SMTPException(curl::MakeFailure(curl::kSmtpNotConnected), 84, kSmtpSource);
    smtp::Login login{ToNarrow(userName, CP_UTF8), ToNarrow(password, CP_UTF8)};
    // As in Connect, a zero byte is appended when the wide text held one, so that the check sees
    // it.
    if (userName.find(L'\0') != std::wstring::npos) login.user.push_back('\0');
    if (password.find(L'\0') != std::wstring::npos) login.password.push_back('\0');
    if (auto failure = smtp::CheckLogin(login)) throw SMTPException(*failure, 84, kSmtpSource);
    login_ = std::move(login);
}

void SmtpClient::Send(MimeBuilder& message) {
    const std::string text = message.Export();
    const std::wstring to = message.GetHeader(L"To");
    const std::wstring from = message.GetHeader(L"From");
    smtp::Outcome outcome;
    if (server_) {
        // login_ is empty unless Authenticate succeeded since the last Connect, and an address is
        // empty when its header holds none.
        outcome = smtp::Submit(*server_, login_, BareAddress(from), BareAddress(to), text);
    } else {
        // Sending without Connect is reported as a sending failure, with the sending line and the
        // log line naming the message.
        outcome.phase = smtp::Phase::Send;
        outcome.failure = curl::MakeFailure(curl::kSmtpNotConnected);
    }
    // A server without authentication is only logged; this notice fails nothing by itself.
    if (outcome.loginNotice && outcome.loginNotice->code == curl::kSmtpNoAuthentication) {
        Log::Instance().SendMsg(L"The SMTP server does not support authentication, option ignored");
    }
    if (!outcome.failure) return;
    switch (outcome.phase) {
    case smtp::Phase::Connect: throw SMTPException(*outcome.failure, 30, kSmtpSource);
    case smtp::Phase::Authenticate: throw SMTPException(*outcome.failure, 84, kSmtpSource);
    case smtp::Phase::Send: break;
    }
    Log::Instance().SendMsg(L"Error sending message to " + to + L" from " + from);
    throw SMTPException(*outcome.failure, 70, kSmtpSource);
}

void SmtpClient::Disconnect() {
    server_.reset();
    login_.reset();
}
