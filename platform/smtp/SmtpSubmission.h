#pragma once
// Hands one message to an SMTP server over libcurl, in one connection that carries the whole
// dialogue: greeting, EHLO, STARTTLS, AUTH, MAIL, RCPT, DATA.
//
// Ports: a server that is not secure is reached on 25 in clear. A secure one on 587, where STARTTLS
// is required before anything else is said; when 587 refuses the connection, on 465 with TLS from
// the first byte. There is never a fall-back to clear text. Certificates and host names are
// verified against the system's trusted store.
#include "platform/curl/TransferErrors.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform::smtp {

struct Server {
    std::string host;  // UTF-8 name or address, without a port
    bool secure = false;
};

struct Login {
    std::string user;
    std::string password;
};

// Where in the dialogue a submission failed.
enum class Phase {
    Connect,       // name, connection, TLS, certificate, STARTTLS, greeting or EHLO
    Authenticate,  // the login was refused
    Send,          // sender, recipient, DATA or the message was refused, or the connection broke
};

struct Outcome {
    // Set (code kSmtpNoAuthentication) when a login was given and the last EHLO reply offered no
    // AUTH: the message then went without a login.
    std::optional<curl::Failure> loginNotice;
    // Set when the message was not accepted; `phase` says where.
    std::optional<curl::Failure> failure;
    Phase phase = Phase::Connect;
};

// Time limits of a submission: the connection (TCP and TLS), each reply of the server, and the
// whole submission, so that a silent or stalled server cannot hold the caller.
struct Limits {
    std::chrono::milliseconds connect{std::chrono::seconds(30)};
    std::chrono::milliseconds reply{std::chrono::seconds(60)};
    std::chrono::milliseconds whole{std::chrono::minutes(10)};
};

// Test-only: use these limits instead of the defaults (nullopt: back to the defaults).
void SetLimitsForTesting(std::optional<Limits> limits);

// Refusals made before anything is sent (code kSmtpInvalidArgument): a CR, LF or NUL in the server
// name, the user name or the password.
std::optional<curl::Failure> CheckServerName(std::string_view host);
std::optional<curl::Failure> CheckLogin(const Login& login);

// Sends `message` (the whole text, CRLF line ends; dot-stuffing is done here) from the envelope
// sender `from` (may be empty: the null sender) to the one recipient `to`, both bare addresses.
// With a login, authenticates when the server offers AUTH; without one, never.
Outcome Submit(const Server& server, const std::optional<Login>& login, std::string_view from, std::string_view to,
               std::string_view message);

}  // namespace platform::smtp
