#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/mail/MailLimits.h"

namespace platform::mail {

class CancelSignal;
class TraceFile;
class Transport;

// A POP3 client connection (RFC 1939, STLS from RFC 2595). Every operation returns false or an
// empty optional on failure, with the reason in the thread's LastError(). Message numbers start
// at 1 and stay valid for the whole connection; deletions take effect at Disconnect (QUIT).
class Pop3Client {
public:
    Pop3Client();
    ~Pop3Client();
    Pop3Client(const Pop3Client&) = delete;
    Pop3Client& operator=(const Pop3Client&) = delete;

    // Trace of the connections made from now on (nullptr: none).
    void SetTrace(std::shared_ptr<TraceFile> trace);

    bool Connect(const std::string& host, std::uint16_t port, Security security, std::chrono::seconds timeout);
    bool IsConnected() const { return transport_ != nullptr; }
    // USER and PASS. Refuses a name or password holding CR, LF or NUL before sending anything.
    bool Login(const std::string& user, const std::string& password);

    std::optional<std::uint32_t> MessageCount();                  // STAT
    std::optional<std::uint32_t> MessageSize(std::uint32_t number);  // LIST n, at most kMaxMessageSize
    std::optional<std::string> MessageUid(std::uint32_t number);     // UIDL n
    // RETR n: the message text with the transfer's dot-stuffing removed, lines ending in CRLF.
    std::optional<std::string> Retrieve(std::uint32_t number);
    bool Delete(std::uint32_t number);  // DELE n

    // QUIT (which carries out the deletions) and close; nothing when not connected.
    void Disconnect();

    // Ends a blocking request of this client from any thread; the connection is unusable after.
    void Cancel();

private:
    bool Command(const std::string& line, std::string* answer = nullptr);
    bool ReadStatus(std::string* answer);
    bool ReadLine(std::string& line, std::size_t maxLength);
    bool Fail(std::uint32_t fallback, const std::string& detail = {});
    bool CheckNumber(std::uint32_t number);
    // After a refused command: the error `code` with the server's words.
    bool Refused(std::uint32_t code);

    std::shared_ptr<CancelSignal> cancel_;
    std::shared_ptr<TraceFile> trace_;
    std::unique_ptr<Transport> transport_;
    std::string input_;
    std::size_t inputPos_ = 0;
    std::string serverWords_;  // the text of the last -ERR answer
};

}  // namespace platform::mail
