#include "platform/smtp/SmtpSubmission.h"

#include "base/Strings.h"
#include "platform/curl/CurlLibrary.h"
#include "platform/curl/Transfer.h"
#include "platform/mail/ServerText.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>

namespace platform::smtp {
namespace {

using curl::Cause;
using curl::Failure;
using curl::MakeFailure;

constexpr long kPlainPort = 25;
constexpr long kSubmissionPort = 587;
constexpr long kImplicitTlsPort = 465;

std::mutex limitsMutex;
std::optional<Limits> limitsForTesting;

Limits CurrentLimits() {
    std::lock_guard lock(limitsMutex);
    return limitsForTesting.value_or(Limits{});
}

// The server's side of the dialogue, followed through the reply lines that libcurl hands to the
// header callback, and the point where the connection is ready for MAIL (the pre-request
// callback). Nothing that the client sends is looked at, so no credential passes through here.
struct Dialogue {
    // The first reply that refused something, and the step it answered: 0 before MAIL, then 1 MAIL,
    // 2 RCPT, 3 DATA, 4 the end of the message. Replies after it (to QUIT) change nothing.
    struct Refusal {
        int step = 0;
        int code = 0;
        std::string reply;
    };

    using Clock = std::chrono::steady_clock;

    bool sending = false;  // greeting, EHLO, STARTTLS and AUTH are done
    int step = 0;
    std::optional<Refusal> refusal;
    bool ehloOffersAuth = false;  // the last EHLO reply listed AUTH
    bool anyReply = false;
    std::string pending;  // lines of a reply still coming
    bool pendingOffersAuth = false;
    // When the server last ended a reply or took some of the message; set by the progress
    // callback, which ends the transfer once that is longer ago than the reply limit.
    Clock::time_point lastProgress = Clock::now();
    curl_off_t uploaded = 0;
    std::chrono::milliseconds replyLimit{0};
    bool overdue = false;

    void Line(std::string_view line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        const bool coded = line.size() >= 3 && std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; });
        if (!coded) return;
        const bool more = line.size() > 3 && line[3] == '-';
        // libcurl only takes "AUTH " (in capitals, with a space) as the offer of a login.
        if (line.size() > 4 && line.substr(4, 5) == "AUTH ") pendingOffersAuth = true;
        if (!pending.empty()) pending += ' ';
        pending += line;
        // Only a whole reply restarts the wait: a reply that never ends is held to the limit too.
        if (more) return;
        lastProgress = Clock::now();
        const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
        const std::string reply = platform::mail::ServerText(pending);
        const bool offersAuth = std::exchange(pendingOffersAuth, false);
        pending.clear();
        anyReply = true;
        if (refusal) return;
        if (!sending) {
            // Before MAIL, the only 250 replies are those to EHLO (or HELO).
            if (code == 250) ehloOffersAuth = offersAuth;
            if (code >= 400) refusal = Refusal{0, code, reply};
            return;
        }
        ++step;
        const bool accepted = step == 3 ? code == 354 : code / 100 == 2;
        if (!accepted && step <= 4) refusal = Refusal{step, code, reply};
    }
};

size_t OnReplyLine(char* data, size_t size, size_t count, void* context) {
    static_cast<Dialogue*>(context)->Line(std::string_view(data, size * count));
    return size * count;
}

int OnReadyToSend(void* context, char*, char*, int, int) {
    static_cast<Dialogue*>(context)->sending = true;
    return CURL_PREREQFUNC_OK;
}

// libcurl restarts its reply timer for the QUIT that it sends after a reply that never came, and
// waits for that one's answer as long again (a stalled server held the caller twice the limit); it
// calls this at least once a second, waiting for it too.
int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadedNow) {
    auto* dialogue = static_cast<Dialogue*>(context);
    const auto now = Dialogue::Clock::now();
    if (uploadedNow != dialogue->uploaded) {
        dialogue->uploaded = uploadedNow;
        dialogue->lastProgress = now;
    }
    if (now - dialogue->lastProgress < dialogue->replyLimit) return 0;
    dialogue->overdue = true;
    return 1;
}

struct Upload {
    std::string_view rest;
};

size_t OnRead(char* buffer, size_t size, size_t count, void* context) {
    auto* upload = static_cast<Upload*>(context);
    const size_t n = std::min(size * count, upload->rest.size());
    std::memcpy(buffer, upload->rest.data(), n);
    upload->rest.remove_prefix(n);
    return n;
}

struct Attempt {
    CURLcode result = CURLE_OK;
    Dialogue dialogue;
    std::string words;  // libcurl's words for a failure
};

// Replaces every copy of the password in a text shown to the user.
std::string WithoutPassword(std::string text, const std::optional<Login>& login) {
    if (!login || login->password.empty()) return text;
    for (std::size_t at = text.find(login->password); at != std::string::npos; at = text.find(login->password, at + 4)) {
        text.replace(at, login->password.size(), "****");
    }
    return text;
}

std::optional<Failure> BuildUrl(CURLU* url, const std::string& host, long port, bool implicitTls) {
    if (host.empty()) return MakeFailure(curl::kSmtpBadServerName);
    // An IPv6 address is written in brackets in a URL.
    const std::string name = host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
    const std::string portText = std::to_string(port);
    if (curl_url_set(url, CURLUPART_SCHEME, implicitTls ? "smtps" : "smtp", 0) != CURLUE_OK ||
        curl_url_set(url, CURLUPART_HOST, name.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url, CURLUPART_PORT, portText.c_str(), 0) != CURLUE_OK) {
        return MakeFailure(curl::kSmtpBadServerName, platform::mail::ServerText(host));
    }
    return std::nullopt;
}

Attempt Run(const Server& server, long port, const std::optional<Login>& login, std::string_view from,
            std::string_view to, std::string_view message, std::optional<Failure>& setupFailure) {
    Attempt attempt;
    curl::Transfer transfer;
    curl::UrlHandle url(curl_url());
    const std::string recipient(to);
    curl::ListHandle recipients(curl_slist_append(nullptr, recipient.c_str()));
    if (!transfer || !url || !recipients) {
        setupFailure = MakeFailure(curl::kSmtpInitialise);
        return attempt;
    }
    const bool implicitTls = port == kImplicitTlsPort;
    if ((setupFailure = BuildUrl(url.get(), server.host, port, implicitTls))) return attempt;

    const Limits limits = CurrentLimits();
    const auto seconds = std::max<long>(1, static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(limits.reply).count()));
    CURL* h = transfer.Handle();
    Upload upload{message};
    const std::string sender(from);
    curl_easy_setopt(h, CURLOPT_CURLU, url.get());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(server.secure ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.whole.count()));
    // A server that stops reading the message is as stuck as one that does not answer.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnReplyLine);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &attempt.dialogue);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, OnReadyToSend);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &attempt.dialogue);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &attempt.dialogue);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    if (login) {
        curl_easy_setopt(h, CURLOPT_USERNAME, login->user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, login->password.c_str());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, sender.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, OnRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    attempt.dialogue.replyLimit = limits.reply;
    attempt.dialogue.lastProgress = Dialogue::Clock::now();
    attempt.result = curl_easy_perform(h);
    if (attempt.result == CURLE_ABORTED_BY_CALLBACK && attempt.dialogue.overdue) {
        attempt.result = CURLE_OPERATION_TIMEDOUT;
        attempt.words = "no reply from the server within " + std::to_string(seconds) + " s";
    } else if (attempt.result != CURLE_OK) {
        attempt.words = transfer.Words(attempt.result);
    }
    return attempt;
}

std::uint32_t CodeOf(Cause cause) {
    switch (cause) {
    case Cause::HostNotFound: return curl::kSmtpHostNotFound;
    case Cause::ConnectionRefused: return curl::kSmtpConnectionRefused;
    case Cause::TimedOut: return curl::kSmtpTimedOut;
    case Cause::TlsFailed: return curl::kSmtpTlsFailed;
    case Cause::CertificateRejected: return curl::kSmtpCertificateRejected;
    case Cause::ConnectionLost: return curl::kSmtpConnectionLost;
    case Cause::Other: break;
    }
    return curl::kSmtpFailed;
}

// Where a failure lies. A server that is down, cannot be found or reached in time (a name that does
// not resolve is also what a network outage looks like), breaks off the connection or the TLS
// handshake, or answers "not now" (4xx) would most likely take the message later; a refusal for good
// (5xx) and a login or certificate refused are settings or the message itself, and would fail the
// same way at every try.
FailureKind KindOf(const Failure& failure, const Dialogue& d) {
    switch (failure.code) {
    case curl::kSmtpHostNotFound:
    case curl::kSmtpConnectionRefused:
    case curl::kSmtpTimedOut:
    case curl::kSmtpTlsFailed:
    case curl::kSmtpConnectionLost: return FailureKind::Environment;
    case curl::kSmtpServiceRefused:
    case curl::kSmtpStartTlsNotOffered:
    case curl::kSmtpLoginFailed:
    case curl::kSmtpSenderRefused:
    case curl::kSmtpRecipientRefused:
    case curl::kSmtpDataRefused:
    case curl::kSmtpMessageRefused:
        return d.refusal && d.refusal->code / 100 == 4 ? FailureKind::Environment : FailureKind::Work;
    default: return FailureKind::Work;
    }
}

// Turns libcurl's result and the server's refusal, if any, into the phase and the failure.
void Classify(const Attempt& attempt, Outcome& outcome) {
    const Dialogue& d = attempt.dialogue;
    const std::string refusal = d.refusal ? d.refusal->reply : std::string();
    if (d.sending) {
        outcome.phase = Phase::Send;
        if (d.refusal && d.refusal->step > 0 && attempt.result != CURLE_OPERATION_TIMEDOUT) {
            static constexpr std::uint32_t kByStep[] = {curl::kSmtpSenderRefused, curl::kSmtpRecipientRefused,
                                                        curl::kSmtpDataRefused, curl::kSmtpMessageRefused};
            outcome.failure = MakeFailure(kByStep[d.refusal->step - 1], refusal);
            return;
        }
        outcome.failure = MakeFailure(CodeOf(curl::CauseOf(attempt.result)), attempt.words);
        return;
    }
    switch (attempt.result) {
    case CURLE_LOGIN_DENIED:
        outcome.phase = Phase::Authenticate;
        outcome.failure = MakeFailure(curl::kSmtpLoginFailed, d.refusal ? refusal : attempt.words);
        return;
    case CURLE_USE_SSL_FAILED: outcome.failure = MakeFailure(curl::kSmtpStartTlsNotOffered, refusal); return;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_REMOTE_ACCESS_DENIED:
        if (d.refusal) {
            outcome.failure = MakeFailure(curl::kSmtpServiceRefused, refusal);
            return;
        }
        break;
    case CURLE_URL_MALFORMAT: outcome.failure = MakeFailure(curl::kSmtpBadServerName, attempt.words); return;
    default: break;
    }
    outcome.failure = MakeFailure(CodeOf(curl::CauseOf(attempt.result)), attempt.words);
}

}  // namespace

void SetLimitsForTesting(std::optional<Limits> limits) {
    std::lock_guard lock(limitsMutex);
    limitsForTesting = limits;
}

std::optional<Failure> CheckServerName(std::string_view host) {
    if (HasLineBreakOrNul(host)) return MakeFailure(curl::kSmtpInvalidArgument, "server name");
    return std::nullopt;
}

std::optional<Failure> CheckLogin(const Login& login) {
    if (HasLineBreakOrNul(login.user)) return MakeFailure(curl::kSmtpInvalidArgument, "user name");
    if (HasLineBreakOrNul(login.password)) return MakeFailure(curl::kSmtpInvalidArgument, "password");
    return std::nullopt;
}

Outcome Submit(const Server& server, const std::optional<Login>& login, std::string_view from, std::string_view to,
               std::string_view message) {
    Outcome outcome;
    if (!curl::InitialiseLibrary()) {
        outcome.failure = MakeFailure(curl::kSmtpInitialise);
        return outcome;
    }
    if ((outcome.failure = CheckServerName(server.host))) return outcome;
    if (login && (outcome.failure = CheckLogin(*login))) {
        outcome.phase = Phase::Authenticate;
        return outcome;
    }
    if (to.empty() || HasLineBreakOrNul(to) || HasLineBreakOrNul(from)) {
        outcome.phase = Phase::Send;
        outcome.failure = to.empty() ? MakeFailure(curl::kSmtpNoRecipient) : MakeFailure(curl::kSmtpInvalidArgument, "address");
        return outcome;
    }

    std::optional<Failure> setupFailure;
    Attempt attempt = Run(server, server.secure ? kSubmissionPort : kPlainPort, login, from, to, message, setupFailure);
    // A secure server that refuses the submission port may listen with TLS from the first byte.
    if (!setupFailure && server.secure && attempt.result == CURLE_COULDNT_CONNECT && !attempt.dialogue.anyReply) {
        attempt = Run(server, kImplicitTlsPort, login, from, to, message, setupFailure);
    }
    if (setupFailure) {
        outcome.failure = setupFailure;
        return outcome;
    }
    if (attempt.dialogue.sending && login && !attempt.dialogue.ehloOffersAuth) {
        outcome.loginNotice = MakeFailure(curl::kSmtpNoAuthentication);
    }
    if (attempt.result != CURLE_OK) {
        Classify(attempt, outcome);
        outcome.failure->kind = KindOf(*outcome.failure, attempt.dialogue);
        outcome.failure->text = WithoutPassword(std::move(outcome.failure->text), login);
    }
    return outcome;
}

}  // namespace platform::smtp
