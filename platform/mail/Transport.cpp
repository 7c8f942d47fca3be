/*
 * Owns one non-blocking TCP connection to a mail server, optionally under GnuTLS, and gives both
 * the POP3 client and libetpan's stream the same Read and Write. Open resolves and connects within
 * the time-out, and StartTls runs at once for implicit TLS or later on request. The first Write
 * after any read starts a request with a new deadline. Every wait polls the socket together with
 * the shared cancel signal. The first failure is latched, so every later Read and Write fails at
 * once. Reads can be capped by a byte budget and checked by a response limit, and every block goes
 * to the trace.
 */
#include "platform/mail/Transport.h"

#include "base/Strings.h"
#include "platform/mail/ImapResponseLimit.h"
#include "platform/mail/MailError.h"
#include "platform/mail/TraceFile.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::mail {

// ---- trust --------------------------------------------------------------------------------

namespace {

// The lock lets SetTrustedCaFileForTesting and StartTls reach the path from different threads.
std::mutex trustMutex;
std::string trustedCaForTesting;

std::string TestCaFile() {
    std::lock_guard lock(trustMutex);
    return trustedCaForTesting;
}

// True for a numeric IPv4 or IPv6 address; server name indication carries only DNS names, so
// StartTls skips it for these.
bool IsAddressLiteral(const std::string& host) {
    in6_addr a6{};
    in_addr a4{};
    return ::inet_pton(AF_INET, host.c_str(), &a4) == 1 || ::inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

// Clamped at zero, because a negative time-out would make poll wait with no limit.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Waits for `events` on fd or for the cancel signal. 1: ready, 0: timed out, -1: cancelled,
// -2: poll failed.
int WaitOn(int fd, short events, const CancelSignal& cancel, std::chrono::steady_clock::time_point deadline) {
    // The cancel descriptor is checked before the time-out and before readiness, so a cancel wins
    // over both. EINTR restarts the wait with the time left recomputed.
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {cancel.Descriptor(), POLLIN, 0}};
        int r = ::poll(p, 2, MillisecondsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -2;
        if (p[1].revents & POLLIN) return -1;
        if (r == 0) return 0;
        return 1;
    }
}

// Maps a socket errno to a mail error code; any errno not listed counts as network unreachable.
std::uint32_t CodeForErrno(int error) {
    switch (error) {
    case ECONNREFUSED: return kErrorConnectionRefused;
    case ETIMEDOUT: return kErrorTimedOut;
    case ECONNRESET:
    case EPIPE: return kErrorConnectionReset;
    default: return kErrorNetworkUnreachable;
    }
}

}  // namespace

void SetTrustedCaFileForTesting(const std::string& path) {
    std::lock_guard lock(trustMutex);
    trustedCaForTesting = path;
}

// ---- TLS ----------------------------------------------------------------------------------

namespace {

// Bytes taken from the socket at once, under TLS and under the libetpan stream. The TLS library
// asks for each record's 5-byte header and then its body, and servers send records of a few
// kilobytes: without read-ahead a message costs two receives per record.
constexpr std::size_t kReadAhead = 64 * 1024;

// The socket as the TLS library sees it. What was received but not yet taken stays here; the
// library only reports GNUTLS_E_AGAIN after this ran dry, so a wait on the socket never strands
// bytes in it.
struct TlsSocket {
    int fd = -1;
    // Fixed read-ahead buffer; bytes [begin, end) are received and not yet handed to GnuTLS.
    std::unique_ptr<char[]> input = std::make_unique<char[]>(kReadAhead);
    std::size_t begin = 0;
    std::size_t end = 0;
};

}  // namespace

// The session is deinitialised before the credentials it refers to are freed.
struct Transport::TlsSession {
    gnutls_certificate_credentials_t credentials = nullptr;
    gnutls_session_t session = nullptr;
    TlsSocket socket;
    ~TlsSession() {
        if (session) gnutls_deinit(session);
        if (credentials) gnutls_certificate_free_credentials(credentials);
    }
};

namespace {

// MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE; the send result goes back to
// GnuTLS as it is.
ssize_t PushToSocket(gnutls_transport_ptr_t socket, const void* data, size_t size) {
    return ::send(static_cast<TlsSocket*>(socket)->fd, data, size, MSG_NOSIGNAL);
}

// Refills only when the buffer is empty, with one recv of up to kReadAhead bytes, and serves each
// request from it. Example: after a 16 KB recv, GnuTLS's request for a 5-byte record header copies
// 5 bytes and leaves the rest for the record body. A recv result of 0 or below goes straight back
// to GnuTLS.
ssize_t PullFromSocket(gnutls_transport_ptr_t from, void* data, size_t size) {
    auto* socket = static_cast<TlsSocket*>(from);
    if (socket->begin == socket->end) {
        const ssize_t n = ::recv(socket->fd, socket->input.get(), kReadAhead, 0);
        if (n <= 0) return n;
        socket->begin = 0;
        socket->end = static_cast<std::size_t>(n);
    }
    const std::size_t take = std::min(size, socket->end - socket->begin);
    std::memcpy(data, socket->input.get() + socket->begin, take);
    socket->begin += take;
    return static_cast<ssize_t>(take);
}

}  // namespace

// Loads trust from the system store, or from the test CA file when one is set. It then requires
// verification against host_ and runs the non-blocking handshake until it succeeds, the deadline
// passes or cancel fires. tls_ is set only after success, so a failed attempt leaves the transport
// without TLS and with its failure latched.
Result<void> Transport::StartTls() {
    auto tls = std::make_unique<TlsSession>();
    if (gnutls_certificate_allocate_credentials(&tls->credentials) < 0) {
        Fail(kErrorOutOfMemory);
        return Failure(kErrorTlsFailed);
    }
    std::string caFile = TestCaFile();
    int loaded = caFile.empty()
        ? gnutls_certificate_set_x509_system_trust(tls->credentials)
        : gnutls_certificate_set_x509_trust_file(tls->credentials, caFile.c_str(), GNUTLS_X509_FMT_PEM);
    // A count of zero is handled like an error: with no authority loaded, no chain could ever
    // verify.
    if (loaded <= 0) {
        Fail(kErrorTlsFailed, caFile.empty() ? std::string("no trusted certificate authorities in the system's store")
                                             : "no certificate authority in " + caFile);
        return Failure(kErrorTlsFailed);
    }
    if (gnutls_init(&tls->session, GNUTLS_CLIENT | GNUTLS_NONBLOCK) < 0 ||
        gnutls_set_default_priority(tls->session) < 0 ||
        gnutls_credentials_set(tls->session, GNUTLS_CRD_CERTIFICATE, tls->credentials) < 0) {
        Fail(kErrorTlsFailed, "the TLS library could not be set up");
        return Failure(kErrorTlsFailed);
    }
    if (!IsAddressLiteral(host_)) {
        gnutls_server_name_set(tls->session, GNUTLS_NAME_DNS, host_.data(), host_.size());
    }
    // The handshake fails unless the chain leads to a trusted authority and names this host.
    gnutls_session_set_verify_cert(tls->session, host_.c_str(), 0);
    tls->socket.fd = fd_.Get();
    gnutls_transport_set_ptr(tls->session, &tls->socket);
    gnutls_transport_set_push_function(tls->session, PushToSocket);
    gnutls_transport_set_pull_function(tls->session, PullFromSocket);

    // The handshake has its own deadline counted from here, separate from the request deadline_.
    auto deadline = std::chrono::steady_clock::now() + timeout_;
    for (;;) {
        int r = gnutls_handshake(tls->session);
        if (r == GNUTLS_E_SUCCESS) break;
        if (r == GNUTLS_E_AGAIN || r == GNUTLS_E_INTERRUPTED) {
            // Bytes already read ahead must reach GnuTLS before any wait, because poll on the
            // socket would not see them.
            if (tls->socket.begin != tls->socket.end) continue;
            // GnuTLS reports whether it was blocked sending or receiving, and the wait follows
            // that direction.
            short events = gnutls_record_get_direction(tls->session) ? POLLOUT : POLLIN;
            int w = WaitOn(fd_.Get(), events, *cancel_, deadline);
            if (w == 1) continue;
            Fail(w == 0 ? kErrorTimedOut : w == -1 ? kErrorCancelled : kErrorNetworkUnreachable);
            return Failure(kErrorTlsFailed);
        }
        // A rejected certificate gets the library's readable status text, trimmed of trailing
        // spaces and NULs; every other failure carries gnutls_strerror.
        if (r == GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR) {
            unsigned status = gnutls_session_get_verify_cert_status(tls->session);
            gnutls_datum_t out{};
            std::string reason = "verification failed";
            if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &out, 0) == 0) {
                reason.assign(reinterpret_cast<const char*>(out.data), out.size);
                gnutls_free(out.data);
                while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\0')) reason.pop_back();
            }
            Fail(kErrorCertificateRejected, host_ + ": " + reason);
        } else {
            Fail(kErrorTlsFailed, host_ + ": " + gnutls_strerror(r));
        }
        // Failure returns the code Fail latched, such as kErrorCertificateRejected, and falls back
        // to kErrorTlsFailed only when nothing was recorded.
        return Failure(kErrorTlsFailed);
    }
    tls_ = std::move(tls);
    StartRequest();  // after an implicit handshake, the greeting has its whole time
    if (trace_) {
        char* description = gnutls_session_get_desc(tls_->session);
        trace_->Note("TLS established with " + host_ + (description ? std::string(" ") + description : ""));
        gnutls_free(description);
    }
    return {};
}

// Only a session with no recorded failure gets a close notification, and only its write side is
// shut; after a failure nothing more is sent.
void Transport::CloseTls() noexcept {
    if (tls_ && failureCode_ == 0) {
        // Best effort: the socket is non-blocking and the close notification is not waited for.
        gnutls_bye(tls_->session, GNUTLS_SHUT_WR);
    }
    tls_.reset();
}

// ---- connection ---------------------------------------------------------------------------

Transport::Transport(fs::UniqueFd fd, std::string host, std::chrono::seconds timeout, std::shared_ptr<CancelSignal> cancel,
                     std::shared_ptr<TraceFile> trace)
    : fd_(std::move(fd)), host_(std::move(host)), timeout_(timeout), cancel_(std::move(cancel)), trace_(std::move(trace)) {
    StartRequest();  // the greeting
}

// Every request's time runs from here; the constructor, a finished handshake and the first Write
// after reading call this.
void Transport::StartRequest() {
    deadline_ = std::chrono::steady_clock::now() + timeout_;
}

Transport::~Transport() { CloseTls(); }

// Resolves the host and tries each address in getaddrinfo's order, returning the first socket that
// connects. All attempts share one deadline, so a slow first address uses up time meant for later
// ones. A time-out, cancel or poll failure ends the loop at once. A refused or failed attempt
// moves on to the next address, and the code from the last attempt is reported when none connects.
Result<fs::UniqueFd> Transport::ConnectSocket(const std::string& host, std::uint16_t port,
                                              std::chrono::seconds timeout, const CancelSignal& cancel) {
    // Empty names and names holding CR, LF or NUL are refused before anything is resolved.
    if (host.empty() || HasLineBreakOrNul(host)) return MailError(kErrorHostNotFound, "\"" + host + "\"");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    int gai = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (gai != 0) {
        return MailError(gai == EAI_MEMORY ? kErrorOutOfMemory : kErrorHostNotFound, host + ": " + ::gai_strerror(gai));
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);

    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::uint32_t code = kErrorConnectionRefused;
    std::string detail = host + " port " + service;
    for (addrinfo* a = addresses.get(); a; a = a->ai_next) {
        fs::UniqueFd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!fd) {
            code = CodeForErrno(errno);
            continue;
        }
        int r = ::connect(fd.Get(), a->ai_addr, a->ai_addrlen);
        // A non-blocking connect normally reports EINPROGRESS. Writability then marks completion,
        // and SO_ERROR holds the outcome, which is copied into errno for CodeForErrno.
        if (r < 0 && errno == EINPROGRESS) {
            int w = WaitOn(fd.Get(), POLLOUT, cancel, deadline);
            if (w != 1) {
                return MailError(w == 0 ? kErrorTimedOut : w == -1 ? kErrorCancelled : kErrorNetworkUnreachable,
                                 detail);
            }
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length);
            r = error == 0 ? 0 : -1;
            errno = error;
        }
        if (r == 0) return fd;
        code = CodeForErrno(errno);
    }
    return MailError(code, detail);
}

Result<std::unique_ptr<Transport>> Transport::Open(const std::string& host, std::uint16_t port, bool implicitTls,
                                                   std::chrono::seconds timeout, std::shared_ptr<CancelSignal> cancel,
                                                   std::shared_ptr<TraceFile> trace) {
    // A client already cancelled never opens a socket.
    if (cancel->IsSignalled()) return MailError(kErrorCancelled);
    auto fd = ConnectSocket(host, port, timeout, *cancel);
    if (!fd) {
        if (trace) trace->Note("connecting to " + host + " port " + std::to_string(port) + ": " + fd.GetError().text);
        return fd.GetError();
    }
    std::unique_ptr<Transport> transport(
        new Transport(std::move(*fd), host, timeout, std::move(cancel), std::move(trace)));
    if (transport->trace_) transport->trace_->Note("connected to " + host + " port " + std::to_string(port));
    if (implicitTls) {
        // When the handshake fails, the transport is destroyed on return, closing its socket.
        if (auto secured = transport->StartTls(); !secured) return secured.GetError();
    }
    return transport;
}

// Only the first failure is kept and traced; later calls leave it as it is.
void Transport::Fail(std::uint32_t code, const std::string& detail) {
    if (failureCode_ == 0) {
        failureCode_ = code;
        failureDetail_ = detail;
        if (trace_) trace_->Note(ErrorText(code) + (detail.empty() ? "" : ": " + detail));
    }
}

Error Transport::Failure(std::uint32_t fallback, const std::string& detail) const {
    return failureCode_ != 0 ? MailError(failureCode_, failureDetail_) : MailError(fallback, detail);
}

bool Transport::Wait(short events) {
    int w = WaitOn(fd_.Get(), events, *cancel_, deadline_);
    if (w == 1) return true;
    Fail(w == 0 ? kErrorTimedOut : w == -1 ? kErrorCancelled : kErrorNetworkUnreachable);
    return false;
}

// Returns the number of bytes read, 0 when the peer closed, or -1 on failure, with each failure
// latched through Fail. The checks run in this order: latched failure, cancel, spent budget,
// deadline. The size asked for is trimmed to the budget, so a budget of 10 turns a 64 KB read into
// at most 10 bytes.
ssize_t Transport::Read(void* buffer, std::size_t size) {
    if (failureCode_ != 0) return -1;
    if (cancel_->IsSignalled()) {
        Fail(kErrorCancelled);
        return -1;
    }
    if (readBudget_ && *readBudget_ == 0) {
        Fail(kErrorMessageTooLarge, "the server sent more than the limit");
        return -1;
    }
    if (readBudget_ && size > *readBudget_) size = *readBudget_;
    // Receiving ends the sending phase, so the next Write starts a new request with a fresh
    // deadline.
    sending_ = false;
    // A server that never stops sending is held to the time-out too, not only one that pauses.
    if (std::chrono::steady_clock::now() >= deadline_) {
        Fail(kErrorTimedOut);
        return -1;
    }
    // Right after a request a receive finds nothing: waiting first saves that system call.
    if (answerDue_) {
        answerDue_ = false;
        // Data already held in the TLS layer would not wake poll, so the first wait is skipped
        // when any is buffered.
        const bool buffered = tls_ && (tls_->socket.begin != tls_->socket.end ||
                                       gnutls_record_check_pending(tls_->session) > 0);
        if (!buffered && !Wait(POLLIN)) return -1;
    }
    for (;;) {
        ssize_t n;
        short direction = POLLIN;
        if (tls_) {
            n = gnutls_record_recv(tls_->session, buffer, size);
            if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED) {
                // GnuTLS may be blocked in either direction; the wait below follows its report.
                direction = gnutls_record_get_direction(tls_->session) ? POLLOUT : POLLIN;
                n = -1;
                errno = EAGAIN;
            } else if (n < 0) {
                if (n == GNUTLS_E_PREMATURE_TERMINATION) {
                    Fail(kErrorConnectionClosed);
                } else {
                    Fail(kErrorTlsFailed, gnutls_strerror(static_cast<int>(n)));
                }
                return -1;
            }
        } else {
            n = ::recv(fd_.Get(), buffer, size, 0);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                Fail(CodeForErrno(errno), std::strerror(errno));
                return -1;
            }
        }
        if (n >= 0) {
            if (n == 0) {
                // A closed connection is latched like any failure, so later calls fail instead of
                // reading again.
                Fail(kErrorConnectionClosed);
                return 0;
            }
            // n never exceeds size, which was trimmed to the budget, so the subtraction cannot go
            // below zero.
            if (readBudget_) *readBudget_ -= static_cast<std::size_t>(n);
            if (trace_) trace_->Data(false, buffer, static_cast<std::size_t>(n));
            // The response limit sees every received byte and can end the session with its own
            // message.
            if (responseLimit_) {
                if (auto passed = responseLimit_->Take(std::string_view(static_cast<const char*>(buffer),
                                                                        static_cast<std::size_t>(n)))) {
                    Fail(kErrorProtocol, *passed);
                    return -1;
                }
            }
            return n;
        }
        // A record that carried no data (a session ticket, a key update) can end a call with
        // GNUTLS_E_AGAIN while later records wait read ahead: they are taken without a wait.
        if (tls_ && tls_->socket.begin != tls_->socket.end) continue;
        if (!Wait(direction)) return -1;
    }
}

ssize_t Transport::Write(const void* buffer, std::size_t size) {
    if (failureCode_ != 0) return -1;
    if (cancel_->IsSignalled()) {
        Fail(kErrorCancelled);
        return -1;
    }
    // The first Write after any Read begins a request: its deadline restarts and the response
    // limit starts a new answer. Later Writes of the same request keep that deadline.
    if (!sending_) {
        sending_ = true;
        StartRequest();
        if (responseLimit_) responseLimit_->StartAnswer();
    }
    for (;;) {
        ssize_t n;
        short direction = POLLOUT;
        if (tls_) {
            n = gnutls_record_send(tls_->session, buffer, size);
            if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED) {
                direction = gnutls_record_get_direction(tls_->session) ? POLLOUT : POLLIN;
                n = -1;
            } else if (n < 0) {
                Fail(kErrorTlsFailed, gnutls_strerror(static_cast<int>(n)));
                return -1;
            }
        } else {
            n = ::send(fd_.Get(), buffer, size, MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                Fail(CodeForErrno(errno), std::strerror(errno));
                return -1;
            }
        }
        if (n >= 0) {
            // Lets the next Read wait before its first receive.
            if (n > 0) answerDue_ = true;
            if (trace_) trace_->Data(true, buffer, static_cast<std::size_t>(n));
            return n;
        }
        if (!Wait(direction)) return -1;
    }
}

// Loops over partial writes; it returns false on the first failure or zero-byte write, and a
// failure stays latched for the caller.
bool Transport::WriteAll(const void* buffer, std::size_t size) {
    const char* data = static_cast<const char*>(buffer);
    while (size > 0) {
        ssize_t n = Write(data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Sets the total that later Reads may return; once it is spent, the next Read fails with
// kErrorMessageTooLarge. The limit holds until UnlimitReads.
void Transport::LimitReads(std::size_t maxBytes) {
    readBudget_ = maxBytes;
}

void Transport::UnlimitReads() {
    readBudget_.reset();
}

// ---- libetpan stream driver ---------------------------------------------------------------

struct TransportDriver {
    // Adapts a Transport to libetpan's low-level stream, whose data field holds the Transport
    // pointer.
    static Transport* Of(mailstream_low* s) { return static_cast<Transport*>(s->data); }
    static ssize_t Read(mailstream_low* s, void* buffer, size_t size) { return Of(s)->Read(buffer, size); }
    static ssize_t Write(mailstream_low* s, const void* buffer, size_t size) { return Of(s)->Write(buffer, size); }
    static int Close(mailstream_low*) { return 0; }  // the transport closes its socket itself
    static int GetFd(mailstream_low* s) { return Of(s)->fd_.Get(); }
    // Frees the low-level stream block with std::free; the Transport it points to is left alone.
    static void Free(mailstream_low* s) { std::free(s); }
    // Signals the same shared cancel object the client holds, so any wait in WaitOn ends with -1.
    static void Cancel(mailstream_low* s) { Of(s)->cancel_->Signal(); }
    // No libetpan cancel object is offered; cancelling goes through the shared signal instead.
    static struct ::mailstream_cancel* GetCancel(mailstream_low*) { return nullptr; }
};

namespace {
// The entries follow the field order of libetpan's mailstream_low_driver, with the trailing slots
// left null.
mailstream_low_driver transportDriver = {
    TransportDriver::Read, TransportDriver::Write, TransportDriver::Close, TransportDriver::GetFd,
    TransportDriver::Free, TransportDriver::Cancel, TransportDriver::GetCancel, nullptr, nullptr, nullptr, nullptr,
};
}  // namespace

// Wraps this Transport in a libetpan stream with a kReadAhead buffer. The driver holds a plain
// pointer, so the Transport must outlive the stream. If the stream cannot be made, the low-level
// part is released and null is returned.
_mailstream* Transport::CreateStream() {
    mailstream_low* low = mailstream_low_new(this, &transportDriver);
    if (!low) return nullptr;
    mailstream* stream = mailstream_new(low, kReadAhead);
    if (!stream) mailstream_low_free(low);
    return stream;
}

}  // namespace platform::mail
