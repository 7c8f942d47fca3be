#pragma once
#include "base/Result.h"
#include "platform/mail/MailLimits.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::ipc {
class WakeSignal;
}

namespace platform::mail {

class TraceFile;
class Transport;

// A POP3 client connection (RFC 1939, STLS from RFC 2595). Every operation hands back its failure
// (see MailError.h). Message numbers start at 1 and stay valid for the whole connection; deletions
// take effect at Disconnect (QUIT).
class Pop3Client {
public:
    Pop3Client();
    ~Pop3Client();
    Pop3Client(const Pop3Client&) = delete;
    Pop3Client& operator=(const Pop3Client&) = delete;

    // Trace of the connections made from now on (nullptr: none).
    void SetTrace(std::shared_ptr<TraceFile> trace);

    Result<void> Connect(const std::string& host, std::uint16_t port, Security security,
                         std::chrono::seconds timeout);
    bool IsConnected() const { return transport_ != nullptr; }
    // USER and PASS. Refuses a name or password holding CR, LF or NUL before sending anything.
    // Before them, UTF8 (RFC 6856) when CAPA lists it: such a server may otherwise hand out a
    // message whose headers hold raw UTF-8 as a notice about it instead, longer than its LIST size.
    Result<void> Login(const std::string& user, const std::string& password);

    Result<std::uint32_t> MessageCount();                  // STAT
    Result<std::uint32_t> MessageSize(std::uint32_t number);  // LIST n, at most kMaxMessageSize
    Result<std::string> MessageUid(std::uint32_t number);     // UIDL n
    // UIDL: the identifier of every message not marked deleted in this session, by number.
    Result<std::vector<std::pair<std::uint32_t, std::string>>> MessageUids();
    // RETR n: the message text with the transfer's dot-stuffing removed, lines ending in CRLF.
    // `expectedSize` (from MessageSize) is reserved at once, so the text is not moved as it grows.
    Result<std::string> Retrieve(std::uint32_t number, std::size_t expectedSize = 0);
    Result<void> Delete(std::uint32_t number);  // DELE n

    // QUIT (which carries out the deletions) and close; nothing when not connected. True only when
    // the server confirmed the QUIT: only then have this session's deletions taken effect.
    bool Disconnect();

    // Ends a blocking request of this client from any thread; the connection is unusable after.
    void Cancel();

    // Changes with every request asked of this client (sent, refused or failed) and every connection
    // made or ended; 0 once cancelled. While it stays the same, an answer received earlier is what
    // the server would give again.
    std::uint64_t ConversationMark() const;

private:
    // The answer's text after "+OK ".
    Result<std::string> Command(const std::string& line);
    Result<std::string> ReadStatus();
    Result<std::string> ReadLine(std::size_t maxLength);
    // Appends what the server sent next to the unread bytes; false when the connection failed or
    // closed.
    bool ReceiveMore();
    // The bytes received and not yet taken.
    std::string_view Unread() const;
    // Moves the unread bytes to the buffer's front.
    void DropRead();
    Error Failure(std::uint32_t fallback, const std::string& detail = {}) const;
    Result<void> CheckNumber(std::uint32_t number) const;
    // The identifier part of a UIDL answer line "n uid", checked against the expected number.
    Result<std::string> UidOfLine(const std::string& line, std::optional<std::uint32_t> number) const;
    // CAPA, and UTF8 when listed; a refusal of either is no failure.
    Result<void> EnableUtf8();
    // A refusal by the server as the error `code` with the server's words; any other failure as it is.
    Error Refused(const Error& error, std::uint32_t code) const;

    std::shared_ptr<ipc::WakeSignal> cancel_;
    std::shared_ptr<TraceFile> trace_;
    std::unique_ptr<Transport> transport_;
    // Bytes [inputPos_, inputEnd_) are received and not yet taken; the rest is room to receive into.
    std::string input_;
    std::size_t inputPos_ = 0;
    std::size_t inputEnd_ = 0;
    std::string serverWords_;  // the text of the last -ERR answer
    std::uint64_t requests_ = 1;
};

}  // namespace platform::mail
