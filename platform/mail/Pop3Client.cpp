#include "platform/mail/Pop3Client.h"

#include "platform/mail/DotUnstuffer.h"
#include "platform/mail/MailError.h"
#include "platform/mail/ServerText.h"
#include "platform/mail/TraceFile.h"
#include "platform/mail/Transport.h"

#include "base/Strings.h"

#include <charconv>
#include <cstring>
#include <optional>

namespace platform::mail {

namespace {

constexpr std::size_t kMaxStatusLine = 64 * 1024;

// Reads an unsigned decimal number at the start of `text`, skipping leading blanks.
std::optional<std::uint64_t> ParseNumber(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

}  // namespace

Pop3Client::Pop3Client() : cancel_(std::make_shared<CancelSignal>()) {}

Pop3Client::~Pop3Client() {
    Disconnect();
}

void Pop3Client::SetTrace(std::shared_ptr<TraceFile> trace) {
    trace_ = std::move(trace);
}

void Pop3Client::Cancel() {
    cancel_->Signal();
}

std::uint64_t Pop3Client::ConversationMark() const {
    return cancel_->IsSignalled() ? 0 : requests_;
}

Error Pop3Client::Failure(std::uint32_t fallback, const std::string& detail) const {
    return transport_ ? transport_->Failure(fallback, detail) : MailError(fallback, detail);
}

bool Pop3Client::ReceiveMore() {
    // A large read: a message arrives in a few receives rather than one per 16 KB. It goes
    // straight into the buffer's room; through a chunk on the stack, every byte of a message was
    // copied once more.
    constexpr std::size_t kRead = 64 * 1024;
    if (input_.size() - inputEnd_ < kRead) input_.resize(inputEnd_ + kRead);
    const ssize_t n = transport_->Read(input_.data() + inputEnd_, kRead);
    if (n <= 0) return false;
    inputEnd_ += static_cast<std::size_t>(n);
    return true;
}

std::string_view Pop3Client::Unread() const {
    return std::string_view(input_).substr(inputPos_, inputEnd_ - inputPos_);
}

void Pop3Client::DropRead() {
    if (inputPos_ == 0) return;
    std::memmove(input_.data(), input_.data() + inputPos_, inputEnd_ - inputPos_);
    inputEnd_ -= inputPos_;
    inputPos_ = 0;
}

Result<std::string> Pop3Client::ReadLine(std::size_t maxLength) {
    // Where the search for the line end goes on: a long line is searched once, not again for
    // every piece that arrives.
    std::size_t searched = 0;
    for (;;) {
        const std::string_view unread = Unread();
        std::size_t end = unread.find('\n', searched);
        if (end != std::string::npos) {
            std::size_t length = end;
            if (length > 0 && unread[end - 1] == '\r') --length;
            std::string line(unread.substr(0, length));
            inputPos_ += end + 1;
            if (inputPos_ == inputEnd_) inputPos_ = inputEnd_ = 0;
            return line;
        }
        if (unread.size() > maxLength) return Failure(kErrorProtocol, "a line from the server is too long");
        DropRead();
        searched = unread.size();
        if (!ReceiveMore()) return Failure(kErrorConnectionClosed);
    }
}

Result<std::string> Pop3Client::ReadStatus() {
    auto line = ReadLine(kMaxStatusLine);
    if (!line) return line;
    if (line->rfind("+OK", 0) == 0) return line->size() > 3 ? line->substr(4) : std::string();
    if (line->rfind("-ERR", 0) == 0) {
        serverWords_ = ServerText(line->size() > 4 ? std::string_view(*line).substr(5) : std::string_view());
        if (serverWords_.empty()) serverWords_ = "-ERR";
        return Failure(kErrorServerRefused, serverWords_);
    }
    return Failure(kErrorProtocol, ServerText(*line));
}

Result<std::string> Pop3Client::Command(const std::string& line) {
    ++requests_;
    if (!transport_) return Failure(kErrorNotConnected);
    std::string wire = line + "\r\n";
    if (!transport_->WriteAll(wire.data(), wire.size())) return Failure(kErrorConnectionClosed);
    return ReadStatus();
}

Result<void> Pop3Client::Connect(const std::string& host, std::uint16_t port, Security security,
                                 std::chrono::seconds timeout) {
    Disconnect();
    ++requests_;
    auto opened = Transport::Open(host, port, security == Security::Implicit, timeout, cancel_, trace_);
    if (!opened) return opened.GetError();
    transport_ = std::move(*opened);
    input_.clear();
    inputPos_ = inputEnd_ = 0;
    if (auto greeting = ReadStatus(); !greeting) {
        transport_.reset();
        return greeting.GetError();
    }
    if (security == Security::StartTls) {
        if (auto started = Command("STLS"); !started) {
            // Never go on in clear: the caller asked for a secure connection.
            const Error error = Refused(started.GetError(), kErrorSecureNotSupported);
            transport_.reset();
            return error;
        }
        if (inputPos_ != inputEnd_) {
            // Whatever came with the answer was sent in clear and could be forged.
            transport_.reset();
            return MailError(kErrorProtocol, "the server sent data after accepting STLS");
        }
        if (auto secured = transport_->StartTls(); !secured) {
            transport_.reset();
            return secured.GetError();
        }
    }
    return {};
}

Result<void> Pop3Client::Login(const std::string& user, const std::string& password) {
    if (HasLineBreakOrNul(user) || HasLineBreakOrNul(password)) {
        return Failure(kErrorInvalidArgument, "the account name or password holds a line break or a zero character");
    }
    if (!transport_) return Failure(kErrorNotConnected);
    if (auto utf8 = EnableUtf8(); !utf8) return utf8;
    TraceMask mask(trace_.get());
    auto answer = Command("USER " + user);
    if (answer) answer = Command("PASS " + password);
    if (!answer) return Refused(answer.GetError(), kErrorLoginFailed);
    return {};
}

Result<void> Pop3Client::EnableUtf8() {
    auto listed = Command("CAPA");
    if (!listed) {
        // A server that knows no CAPA offers nothing beyond RFC 1939.
        if (listed.GetError().code == kErrorServerRefused) return {};
        return listed.GetError();
    }
    bool offered = false;
    std::size_t total = 0;
    for (;;) {
        auto line = ReadLine(kMaxStatusLine);
        if (!line) return line.GetError();
        if (*line == ".") break;
        total += line->size();
        if (total > kMaxStatusLine) return Failure(kErrorProtocol, "CAPA: the list is too long");
        // The capability's name, before its arguments ("UTF8 USER").
        const std::string name = ToLowerNarrow(std::string_view(*line).substr(0, line->find(' ')));
        if (name == "utf8") offered = true;
    }
    if (!offered) return {};
    // Refused, the session goes on as before: only such messages may come as notices then.
    if (auto enabled = Command("UTF8"); !enabled && enabled.GetError().code != kErrorServerRefused) {
        return enabled.GetError();
    }
    return {};
}

Error Pop3Client::Refused(const Error& error, std::uint32_t code) const {
    return error.code == kErrorServerRefused ? MailError(code, serverWords_) : error;
}

Result<void> Pop3Client::CheckNumber(std::uint32_t number) const {
    if (number == 0) return Failure(kErrorNoSuchMessage, "message 0");
    if (!transport_) return Failure(kErrorNotConnected);
    return {};
}

Result<std::uint32_t> Pop3Client::MessageCount() {
    auto answer = Command("STAT");
    if (!answer) return answer.GetError();
    std::string_view rest(*answer);
    auto count = ParseNumber(rest);
    if (!count || *count > 0x7FFFFFFF) return Failure(kErrorProtocol, "STAT: " + ServerText(*answer));
    return static_cast<std::uint32_t>(*count);
}

Result<std::uint32_t> Pop3Client::MessageSize(std::uint32_t number) {
    if (auto valid = CheckNumber(number); !valid) return valid.GetError();
    auto answer = Command("LIST " + std::to_string(number));
    if (!answer) return Refused(answer.GetError(), kErrorNoSuchMessage);
    std::string_view rest(*answer);
    auto echoed = ParseNumber(rest);
    auto size = ParseNumber(rest);
    if (!echoed || *echoed != number || !size) return Failure(kErrorProtocol, "LIST: " + ServerText(*answer));
    if (*size > kMaxMessageSize) {
        return Failure(kErrorMessageTooLarge,
                       "message " + std::to_string(number) + " has " + std::to_string(*size) + " bytes");
    }
    return static_cast<std::uint32_t>(*size);
}

Result<std::string> Pop3Client::UidOfLine(const std::string& line, std::optional<std::uint32_t> number) const {
    std::string_view rest(line);
    auto echoed = ParseNumber(rest);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    const bool numberOk = echoed && *echoed != 0 && *echoed <= 0x7FFFFFFF && (!number || *echoed == *number);
    if (!numberOk || rest.empty()) return Failure(kErrorProtocol, "UIDL: " + ServerText(line));
    return std::string(rest);
}

Result<std::string> Pop3Client::MessageUid(std::uint32_t number) {
    if (auto valid = CheckNumber(number); !valid) return valid.GetError();
    auto answer = Command("UIDL " + std::to_string(number));
    if (!answer) return Refused(answer.GetError(), kErrorNoSuchMessage);
    return UidOfLine(*answer, number);
}

Result<std::vector<std::pair<std::uint32_t, std::string>>> Pop3Client::MessageUids() {
    if (auto answer = Command("UIDL"); !answer) return answer.GetError();
    std::vector<std::pair<std::uint32_t, std::string>> uids;
    std::size_t total = 0;
    for (;;) {
        auto line = ReadLine(kMaxStatusLine);
        if (!line) return line.GetError();
        if (*line == ".") break;
        // Bounded like a message: a server cannot make the list grow without end.
        total += line->size() + sizeof(uids.front());
        if (total > kMaxMessageSize) return Failure(kErrorProtocol, "UIDL: the list is too long");
        auto uid = UidOfLine(*line, std::nullopt);
        if (!uid) return uid.GetError();
        std::string_view number(*line);
        uids.emplace_back(static_cast<std::uint32_t>(*ParseNumber(number)), std::move(*uid));
    }
    return uids;
}

Result<std::string> Pop3Client::Retrieve(std::uint32_t number, std::size_t expectedSize) {
    if (auto valid = CheckNumber(number); !valid) return valid.GetError();
    // Dot-stuffing and line ends may make the transfer up to twice the size of the text.
    transport_->LimitReads(2 * std::size_t{kMaxMessageSize} + kMaxStatusLine);
    struct Unlimit {
        Pop3Client* client;
        ~Unlimit() {
            if (client->transport_) client->transport_->UnlimitReads();
        }
    } unlimit{this};
    if (auto answer = Command("RETR " + std::to_string(number)); !answer) {
        return Refused(answer.GetError(), kErrorNoSuchMessage);
    }
    DotUnstuffer body(kMaxMessageSize, expectedSize);
    for (;;) {
        const std::size_t used = body.Feed(Unread());
        inputPos_ += used;
        if (body.Done()) break;
        // What Feed left waits at the front for the bytes that follow it.
        DropRead();
        if (!ReceiveMore()) return Failure(kErrorConnectionClosed);
    }
    if (inputPos_ == inputEnd_) inputPos_ = inputEnd_ = 0;
    // The session stays usable after a message that was too large: it was read to its end, and
    // the transfer as a whole is bounded by the read limit.
    if (body.TooLarge()) return MailError(kErrorMessageTooLarge, "message " + std::to_string(number));
    return body.Take();
}

Result<void> Pop3Client::Delete(std::uint32_t number) {
    if (auto valid = CheckNumber(number); !valid) return valid;
    if (auto answer = Command("DELE " + std::to_string(number)); !answer) {
        return Refused(answer.GetError(), kErrorNoSuchMessage);
    }
    return {};
}

bool Pop3Client::Disconnect() {
    ++requests_;
    if (!transport_) return false;
    // A failed QUIT is only reported as not confirmed: it must not hide the error that ended the
    // session, and the caller has that already.
    bool confirmed = false;
    if (!transport_->HasFailed()) confirmed = static_cast<bool>(Command("QUIT"));
    transport_.reset();
    input_.clear();
    inputPos_ = inputEnd_ = 0;
    return confirmed;
}

}  // namespace platform::mail
