#pragma once
#include "base/Result.h"
#include "platform/fs/UniqueFd.h"
#include "platform/ipc/WakeSignal.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct _mailstream;

namespace platform::mail {

class ImapResponseLimit;
class TraceFile;

// Cancelling a session from another thread: once signalled, every wait of the session's
// connection ends at once with kErrorCancelled, now and later.
using CancelSignal = ipc::WakeSignal;

// Test-only: trust this CA file instead of the system's store (empty: back to the store). The
// product itself always trusts the system's store; the test scripts add their test CA to that store
// inside their private mount namespace.
void SetTrustedCaFileForTesting(const std::string& path);

// One TCP connection to a mail server, in clear or with TLS, with cancellation and the network
// trace. The time-out bounds each request as a whole, from its first byte sent to the last byte of
// its answer (and the greeting from the connection), so a server that answers slowly, byte by
// byte, cannot hold the client longer than a silent one. It is the bottom layer of a libetpan stream (CreateStream).
// TLS certificates and the server name are always verified before the handshake is complete,
// so nothing is ever sent to a server whose identity was not proved.
class Transport {
public:
    // Resolves the host, connects to the port and, with implicitTls, negotiates TLS.
    static Result<std::unique_ptr<Transport>> Open(const std::string& host, std::uint16_t port, bool implicitTls,
                                                   std::chrono::seconds timeout, std::shared_ptr<CancelSignal> cancel,
                                                   std::shared_ptr<TraceFile> trace);
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Switches the connection to TLS (after the server accepted STLS or STARTTLS).
    Result<void> StartTls();
    bool IsSecure() const { return tls_ != nullptr; }

    // A libetpan stream over this connection; the transport must outlive it.
    _mailstream* CreateStream();

    // Blocking reads and writes with the time-out and cancellation; -1 on failure (see Failure),
    // 0 when the server closed the connection.
    ssize_t Read(void* buffer, std::size_t size);
    ssize_t Write(const void* buffer, std::size_t size);
    bool WriteAll(const void* buffer, std::size_t size);

    // Reads beyond this many bytes (from now) fail with kErrorMessageTooLarge.
    void LimitReads(std::size_t maxBytes);
    void UnlimitReads();
    // Every byte read from now on passes `limit` (nullptr: none), whose answer starts again with
    // every request sent; past its bounds reads fail with kErrorProtocol. It must outlive the
    // transport or be taken off again.
    void WatchResponses(ImapResponseLimit* limit) { responseLimit_ = limit; }

    // Why the connection failed, or `fallback` with the detail when the connection did not fail
    // (the server's answer was wrong).
    Error Failure(std::uint32_t fallback, const std::string& detail = {}) const;
    bool HasFailed() const { return failureCode_ != 0; }

    const std::string& Host() const { return host_; }

private:
    friend struct TransportDriver;
    struct TlsSession;

    Transport(fs::UniqueFd fd, std::string host, std::chrono::seconds timeout, std::shared_ptr<CancelSignal> cancel,
              std::shared_ptr<TraceFile> trace);
    static Result<fs::UniqueFd> ConnectSocket(const std::string& host, std::uint16_t port, std::chrono::seconds timeout,
                             const CancelSignal& cancel);
    bool Wait(short events);
    // The time-out starts again: a request goes out, or the connection is new.
    void StartRequest();
    void Fail(std::uint32_t code, const std::string& detail = {});
    void CloseTls() noexcept;

    fs::UniqueFd fd_;
    std::string host_;
    std::chrono::seconds timeout_;
    std::shared_ptr<CancelSignal> cancel_;
    std::shared_ptr<TraceFile> trace_;
    std::unique_ptr<TlsSession> tls_;
    std::optional<std::size_t> readBudget_;
    ImapResponseLimit* responseLimit_ = nullptr;
    // Every wait of the present request ends by then.
    std::chrono::steady_clock::time_point deadline_;
    // Bytes went out since the last read: the request being sent is the present one.
    bool sending_ = false;
    // A request went out since the last read: its answer is not there yet, so the next read
    // waits before it tries the socket.
    bool answerDue_ = false;
    std::uint32_t failureCode_ = 0;
    std::string failureDetail_;
};

}  // namespace platform::mail
