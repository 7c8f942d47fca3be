#include "platform/mail/Pop3Client.h"

#include "platform/mail/MailError.h"
#include "platform/mail/ServerText.h"
#include "platform/mail/TraceFile.h"
#include "platform/mail/Transport.h"

#include "common/Strings.h"

#include <charconv>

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

bool Pop3Client::Fail(std::uint32_t fallback, const std::string& detail) {
    if (transport_) {
        transport_->ReportFailure(fallback, detail);
    } else {
        SetLastError(fallback, detail);
    }
    return false;
}

bool Pop3Client::ReadLine(std::string& line, std::size_t maxLength) {
    // Where the search for the line end goes on: a long line is searched once, not again for
    // every piece that arrives.
    std::size_t searched = inputPos_;
    for (;;) {
        std::size_t end = input_.find('\n', searched);
        if (end != std::string::npos) {
            std::size_t length = end - inputPos_;
            if (length > 0 && input_[end - 1] == '\r') --length;
            line.assign(input_, inputPos_, length);
            inputPos_ = end + 1;
            if (inputPos_ == input_.size()) {
                input_.clear();
                inputPos_ = 0;
            }
            return true;
        }
        if (input_.size() - inputPos_ > maxLength) {
            return Fail(kErrorProtocol, "a line from the server is too long");
        }
        if (inputPos_ > 0) {
            input_.erase(0, inputPos_);
            inputPos_ = 0;
        }
        searched = input_.size();
        char chunk[16384];
        ssize_t n = transport_->Read(chunk, sizeof chunk);
        if (n <= 0) return Fail(kErrorConnectionClosed);
        input_.append(chunk, static_cast<std::size_t>(n));
    }
}

bool Pop3Client::ReadStatus(std::string* answer) {
    std::string line;
    if (!ReadLine(line, kMaxStatusLine)) return false;
    if (line.rfind("+OK", 0) == 0) {
        if (answer) *answer = line.size() > 3 ? line.substr(4) : std::string();
        return true;
    }
    if (line.rfind("-ERR", 0) == 0) {
        serverWords_ = ServerText(line.size() > 4 ? std::string_view(line).substr(5) : std::string_view());
        if (serverWords_.empty()) serverWords_ = "-ERR";
        return Fail(kErrorServerRefused, serverWords_);
    }
    return Fail(kErrorProtocol, ServerText(line));
}

bool Pop3Client::Command(const std::string& line, std::string* answer) {
    if (!transport_) return Fail(kErrorNotConnected);
    std::string wire = line + "\r\n";
    if (!transport_->WriteAll(wire.data(), wire.size())) return Fail(kErrorConnectionClosed);
    return ReadStatus(answer);
}

bool Pop3Client::Connect(const std::string& host, std::uint16_t port, Security security,
                         std::chrono::seconds timeout) {
    Disconnect();
    ClearLastError();
    transport_ = Transport::Open(host, port, security == Security::Implicit, timeout, cancel_, trace_);
    if (!transport_) return false;
    input_.clear();
    inputPos_ = 0;
    if (!ReadStatus(nullptr)) {
        transport_.reset();
        return false;
    }
    if (security == Security::StartTls) {
        if (!Command("STLS")) {
            // Never go on in clear: the caller asked for a secure connection.
            Refused(kErrorSecureNotSupported);
            transport_.reset();
            return false;
        }
        if (inputPos_ != input_.size()) {
            // Whatever came with the answer was sent in clear and could be forged.
            SetLastError(kErrorProtocol, "the server sent data after accepting STLS");
            transport_.reset();
            return false;
        }
        if (!transport_->StartTls()) {
            transport_.reset();
            return false;
        }
    }
    return true;
}

bool Pop3Client::Login(const std::string& user, const std::string& password) {
    if (HasLineBreakOrNul(user) || HasLineBreakOrNul(password)) {
        return Fail(kErrorInvalidArgument, "the account name or password holds a line break or a zero character");
    }
    if (!transport_) return Fail(kErrorNotConnected);
    TraceMask mask(trace_.get());
    if (!Command("USER " + user) || !Command("PASS " + password)) return Refused(kErrorLoginFailed);
    return true;
}

bool Pop3Client::Refused(std::uint32_t code) {
    if (LastError().code == kErrorServerRefused) SetLastError(code, serverWords_);
    return false;
}

bool Pop3Client::CheckNumber(std::uint32_t number) {
    if (number == 0) return Fail(kErrorNoSuchMessage, "message 0");
    if (!transport_) return Fail(kErrorNotConnected);
    return true;
}

std::optional<std::uint32_t> Pop3Client::MessageCount() {
    std::string answer;
    if (!Command("STAT", &answer)) return std::nullopt;
    std::string_view rest(answer);
    auto count = ParseNumber(rest);
    if (!count || *count > 0x7FFFFFFF) {
        Fail(kErrorProtocol, "STAT: " + ServerText(answer));
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*count);
}

std::optional<std::uint32_t> Pop3Client::MessageSize(std::uint32_t number) {
    if (!CheckNumber(number)) return std::nullopt;
    std::string answer;
    if (!Command("LIST " + std::to_string(number), &answer)) {
        Refused(kErrorNoSuchMessage);
        return std::nullopt;
    }
    std::string_view rest(answer);
    auto echoed = ParseNumber(rest);
    auto size = ParseNumber(rest);
    if (!echoed || *echoed != number || !size) {
        Fail(kErrorProtocol, "LIST: " + ServerText(answer));
        return std::nullopt;
    }
    if (*size > kMaxMessageSize) {
        Fail(kErrorMessageTooLarge, "message " + std::to_string(number) + " has " + std::to_string(*size) + " bytes");
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*size);
}

std::optional<std::string> Pop3Client::MessageUid(std::uint32_t number) {
    if (!CheckNumber(number)) return std::nullopt;
    std::string answer;
    if (!Command("UIDL " + std::to_string(number), &answer)) {
        Refused(kErrorNoSuchMessage);
        return std::nullopt;
    }
    std::string_view rest(answer);
    auto echoed = ParseNumber(rest);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    if (!echoed || *echoed != number || rest.empty()) {
        Fail(kErrorProtocol, "UIDL: " + ServerText(answer));
        return std::nullopt;
    }
    return std::string(rest);
}

std::optional<std::string> Pop3Client::Retrieve(std::uint32_t number) {
    if (!CheckNumber(number)) return std::nullopt;
    // Dot-stuffing and line ends may make the transfer up to twice the size of the text.
    transport_->LimitReads(2 * std::size_t{kMaxMessageSize} + kMaxStatusLine);
    struct Unlimit {
        Pop3Client* client;
        ~Unlimit() {
            if (client->transport_) client->transport_->UnlimitReads();
        }
    } unlimit{this};
    if (!Command("RETR " + std::to_string(number))) {
        Refused(kErrorNoSuchMessage);
        return std::nullopt;
    }
    std::string text;
    std::string line;
    bool tooLarge = false;
    for (;;) {
        if (!ReadLine(line, kMaxMessageSize)) return std::nullopt;
        if (line == ".") break;
        std::string_view content(line);
        if (!content.empty() && content.front() == '.') content.remove_prefix(1);
        if (tooLarge || text.size() + content.size() + 2 > kMaxMessageSize) {
            // Read on to the end, so that the session stays usable and its deletions still
            // take effect at QUIT; the transfer as a whole is bounded by the read limit.
            tooLarge = true;
            text.clear();
            continue;
        }
        text.append(content);
        text.append("\r\n");
    }
    if (tooLarge) {
        SetLastError(kErrorMessageTooLarge, "message " + std::to_string(number));
        return std::nullopt;
    }
    return text;
}

bool Pop3Client::Delete(std::uint32_t number) {
    if (!CheckNumber(number)) return false;
    if (!Command("DELE " + std::to_string(number))) {
        return Refused(kErrorNoSuchMessage);
    }
    return true;
}

void Pop3Client::Disconnect() {
    if (!transport_) return;
    if (!transport_->HasFailed()) {
        Error saved = LastError();
        Command("QUIT");
        // A failed QUIT must not hide the error that ended the session.
        RestoreLastError(saved);
    }
    transport_.reset();
    input_.clear();
    inputPos_ = 0;
}

}  // namespace platform::mail
