// Cost of one check of an account (IQueue::Process) over a mailbox of small messages, for POP3 and
// IMAP, against the Dovecot of scripts/with-peers.sh, and of the steps a check is made of.
//
//   BM_Check/<protocol>/first         every message new to the database (database file deleted
//                                     and the remembered position forgotten before each check)
//   BM_Check/<protocol>/restart       every message already handled, position forgotten (the first
//                                     check after a service restart): the database skips them all
//   BM_Check/<protocol>/same_run      every message handled, position remembered (the next timed
//                                     check in the same run)
//   BM_Check/pop3/delete              as first, with a delete action after the first action: every
//                                     message deleted (the mailbox is filled again, untimed, before
//                                     each check); its msgs_per_s is set against BM_Check/pop3/first
//   BM_Step*                          one step of the check, repeated for every message
//   BM_LargeMessage/<protocol>        GetMessage of one message of 50 MB on a single line; counter
//                                     peak_per_size: the peak memory above what the process held
//                                     before, as a multiple of the message's size (target: 2 or less)
//   BM_LargeActions/imap/<action>     a check of one message of 120 MiB (text lines) with one save
//                                     or run-program action whose template names no body; counter
//                                     peak_per_size as above (target: 2 + 50 MB / the size or less)
//   BM_Mixed/<protocol>/<mode>/<security>
//                                     BM_Check over a mailbox of realistic sizes (70% plain text of
//                                     1.5-5 KB, 20% text + HTML alternatives of 12-28 KB, 10% with a
//                                     55-95 KB binary attachment in base64), plain and over TLS
//   BM_Minimal/<protocol>/<security>  the reference: a bare client of that mailbox, one FETCH
//                                     BODY.PEEK[] or RETR per message, bytes dropped; over TLS
//                                     through our transport with no mail library above it
//   BM_Minimal3/<protocol>/<security> the bare client sending a check's three requests per message
//                                     (identifier, size, text), each answer awaited: what the server
//                                     and the conversation cost with no work of the client's
//
// Counters: msgs_per_s, cpu_ms_per_msg (user + system time of the process per message) and
// peak_rss_MiB.
//
// The mailbox is written straight into the peer's maildir. The message count is 5000, or the
// value of TAVREL_BENCH_MESSAGES (e.g. a smaller one under a profiler). Peak memory is
// ru_maxrss after the benchmark, its high-water mark reset before it (counter peak_rss_MiB).
#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionList.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/Event.h"
#include "common/Files.h"
#include "common/actions/IAction.h"
#include "common/Log.h"
#include "common/SerialNumber.h"
#include "base/Strings.h"
#include "platform/mail/Transport.h"
#include "service/accounts/Config.h"
#include "service/accounts/IMAPQueue.h"
#include "service/mail/Imap.h"
#include "service/mail/LastSeenPositions.h"
#include "service/mail/Message.h"
#include "service/mail/Pop3.h"
#include "service/accounts/Pop3Queue.h"
#include "service/accounts/PrintedMessageDatabase.h"

#include "bench/support/BenchPeers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::BenchRoot;
using bench::FillMailbox;
using bench::Login;
using bench::NewMailbox;
using bench::PeerSetting;
using bench::SmallMessage;

// ---- environment ------------------------------------------------------------------------------

int MessageCount() {
    static const int count = [] {
        const char* text = std::getenv("TAVREL_BENCH_MESSAGES");
        const int n = text ? std::atoi(text) : 0;
        return n > 0 ? n : 5000;
    }();
    return count;
}

// The log writes every line to standard output too; the benchmark's own report must stay readable.
class QuietStdout {
public:
    QuietStdout() {
        std::cout.flush();
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_ = -1;
};

// ---- memory -----------------------------------------------------------------------------------

void ResetPeakMemory() {
    // "5" resets the high-water mark that ru_maxrss reports, so each benchmark shows its own peak.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMemoryMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void ReportMemory(benchmark::State& state) {
    state.counters["peak_rss_MiB"] = PeakMemoryMiB();
}

// User and system time of the whole process (every thread), in milliseconds.
double CpuMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// ---- the mailbox ------------------------------------------------------------------------------

// A fixed-seed generator, so every run builds the same mailbox.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint32_t Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<std::uint32_t>(high - low + 1)); }

private:
    std::uint64_t state_;
};

// Prose of about `size` bytes in lines of at most 72 characters.
std::string Prose(Random& random, std::size_t size) {
    static const char* const words[] = {"order",   "paper",  "toner",   "invoice", "delivery", "warehouse", "please",
                                        "print",   "the",    "and",     "for",     "with",     "customer",  "account",
                                        "monday",  "report", "shipment", "boxes",  "quarter",  "number",    "office"};
    std::string text;
    text.reserve(size + 80);
    std::size_t line = 0;
    while (text.size() < size) {
        const char* word = words[random.Next() % std::size(words)];
        const std::size_t length = std::strlen(word);
        if (line + length + 1 > 72) {
            text += '\n';
            line = 0;
        } else if (line > 0) {
            text += ' ';
            ++line;
        }
        text += word;
        line += length;
    }
    return text + "\n";
}

std::string Base64Lines(Random& random, std::size_t bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string data(bytes, '\0');
    for (char& c : data) c = static_cast<char>(random.Next());
    std::string text;
    text.reserve(bytes * 4 / 3 + bytes / 38 + 8);
    std::size_t column = 0;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const auto byte = [&](std::size_t k) { return k < data.size() ? static_cast<unsigned char>(data[k]) : 0u; };
        const unsigned triple = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        const std::size_t left = data.size() - i;
        text += alphabet[triple >> 18 & 63];
        text += alphabet[triple >> 12 & 63];
        text += left > 1 ? alphabet[triple >> 6 & 63] : '=';
        text += left > 2 ? alphabet[triple & 63] : '=';
        if ((column += 4) == 76) {
            text += '\n';
            column = 0;
        }
    }
    return column ? text + "\n" : text;
}

// Message n of the mixed mailbox: the kind and sizes follow from n alone.
std::string MixedMessage(int n) {
    Random random(0x5EED0000ull + static_cast<std::uint64_t>(n));
    const std::string tag = std::to_string(n);
    std::string head = "From: Sender " + tag + " <sender" + tag + "@example.org>\n"
                       "To: Printer <printer@example.org>\n"
                       "Subject: Order " + tag + "\n"
                       "Date: Mon, 14 Dec 2026 10:00:00 +0000\n"
                       "Message-ID: <mixed-" + tag + "@example.org>\n"
                       "MIME-Version: 1.0\n";
    const int kind = static_cast<int>(random.Next() % 10);
    if (kind < 7) {
        return head + "Content-Type: text/plain; charset=us-ascii\n\n" +
               Prose(random, static_cast<std::size_t>(random.Between(1500, 5000)) - head.size() - 45);
    }
    const std::string boundary = "=_bench_" + tag;
    if (kind < 9) {
        const auto total = static_cast<std::size_t>(random.Between(12000, 28000));
        const std::string plain = Prose(random, total / 3);
        std::string html = "<html><body>\n";
        while (html.size() < total - total / 3 - 400) html += "<p>" + Prose(random, 300) + "</p>\n";
        html += "</body></html>\n";
        return head + "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\n\n" +
               "--" + boundary + "\nContent-Type: text/plain; charset=utf-8\n\n" + plain +
               "--" + boundary + "\nContent-Type: text/html; charset=utf-8\n\n" + html +
               "--" + boundary + "--\n";
    }
    return head + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n" +
           "--" + boundary + "\nContent-Type: text/plain; charset=us-ascii\n\n" + Prose(random, 1200) +
           "--" + boundary + "\nContent-Type: application/octet-stream; name=\"data-" + tag + ".bin\"\n" +
           "Content-Disposition: attachment; filename=\"data-" + tag + ".bin\"\n" +
           "Content-Transfer-Encoding: base64\n\n" +
           Base64Lines(random, static_cast<std::size_t>(random.Between(55000, 95000))) +
           "--" + boundary + "--\n";
}

enum class Mailbox { Small, Mixed };

// ---- the account ------------------------------------------------------------------------------

// The cheapest action: does nothing, so the check's own cost shows.
class NoAction : public IAction {
public:
    void StartElement(const std::wstring&, XMLReader&) override {}
    void EndElement(const std::wstring&, XMLReader&) override {}
    void Write(XMLStream&) const override {}
    std::shared_ptr<IObject> Create() const override { return std::make_shared<NoAction>(); }
    std::wstring GetName(bool) const override { return L"Nothing"; }
    int GetIconId() const override { return 0; }
    std::wstring GetDescription() const override { return L"Does nothing"; }
    bool IsEditable() const override { return false; }
    void Run(std::shared_ptr<Message>&, std::shared_ptr<MailProtocol>&, Config&) override { ++runs; }
    std::shared_ptr<IAction> Clone() const override { return std::make_shared<NoAction>(); }

    long runs = 0;
};

enum class Protocol { Pop3, Imap };
enum class Mode { First, Restart, SameRun, Delete };

const wchar_t kServer[] = L"localhost";

// One account per protocol, each with a mailbox of its own (the account key of a POP3 and an IMAP
// account of one login would be equal, and they would share records).
struct Account {
    Login login;
    std::shared_ptr<AccountQueue> queue;
    std::shared_ptr<NoAction> action;
    bool warm = false;

    void ForgetPosition() const {
        const std::wstring user = ToWide(login.user);
        const std::wstring key = queue->GetName(false) == L"POP3" ? LastSeenPositions::Pop3Key(kServer, user)
                                                                   : LastSeenPositions::ImapKey(kServer, user, L"INBOX");
        LastSeenPositions::Instance().Set(key, SeenPosition{});
    }
};

Account& TheAccount(Protocol protocol, Mailbox kind = Mailbox::Small) {
    static std::map<std::pair<Protocol, Mailbox>, Account> accounts;
    Account& account = accounts[{protocol, kind}];
    if (account.queue) return account;
    const bool pop3 = protocol == Protocol::Pop3;
    const std::string user = std::string(kind == Mailbox::Small ? "bench" : "benchmixed") + (pop3 ? "pop3" : "imap");
    account.login = NewMailbox(user, MessageCount(), kind == Mailbox::Small ? SmallMessage : MixedMessage);
    if (pop3) {
        account.queue = std::make_shared<Pop3Queue>();
    } else {
        account.queue = std::make_shared<IMAPQueue>();
    }
    account.queue->Name() = pop3 ? L"Bench POP3" : L"Bench IMAP";
    account.queue->Details() = {kServer, ToWide(account.login.user), ToWide(account.login.password), true};
    account.action = std::make_shared<NoAction>();
    account.queue->Actions().Add(account.action);
    return account;
}

// A POP3 account of its own whose actions delete every message after the first action.
Account& DeletingAccount() {
    static Account account;
    if (account.queue) return account;
    account.login = NewMailbox("benchdeletepop3", MessageCount());
    account.queue = std::make_shared<Pop3Queue>();
    account.queue->Name() = L"Bench POP3 deleting";
    account.queue->Details() = {kServer, ToWide(account.login.user), ToWide(account.login.password), true};
    account.action = std::make_shared<NoAction>();
    account.queue->Actions().Add(account.action);
    account.queue->Actions().Add(std::make_shared<DeleteMessage>());
    return account;
}

// Fills the emptied mailbox again and lets the server take the files in, in a session of its own.
void RefillMailbox(const Account& account) {
    FillMailbox(account.login.user, MessageCount());
    Pop3 session;
    session.Connect(kServer, true);
    session.Login(ToWide(account.login.user), ToWide(account.login.password));
    if (session.GetMessageCount() != MessageCount()) throw std::runtime_error("the refilled mailbox is not whole");
}

// The private root goes with the benchmark, and its log with it: a check that went wrong shows the
// lines it logged (those past `from`) on standard error instead.
std::uintmax_t LogSize() {
    std::error_code ec;
    const auto size = fs::file_size(PathFromWide(GetLogPath()), ec);
    return ec ? 0 : size;
}

void ShowLogSince(std::uintmax_t from) {
    std::ifstream log(PathFromWide(GetLogPath()), std::ios::binary);
    if (LogSize() < from) from = 0;  // the log was started afresh meanwhile
    log.seekg(static_cast<std::streamoff>(from));
    // A line per handled message would bury the few that tell what went wrong: those are counted.
    std::size_t handled = 0;
    std::string line;
    std::cerr << "bench: the check's log:\n";
    while (std::getline(log, line)) {
        if (line.find(" Processing message ") != std::string::npos) {
            ++handled;
            continue;
        }
        if (handled > 0) std::cerr << "  (" << handled << " lines \"Processing message ...\")\n";
        handled = 0;
        std::cerr << "  " << line << "\n";
    }
    if (handled > 0) std::cerr << "  (" << handled << " lines \"Processing message ...\")\n";
}

std::uintmax_t DatabaseRecords() {
    std::error_code ec;
    const auto size = fs::file_size(PrintedMessageDatabase().GetPath(), ec);
    return ec ? 0 : size / db::kRecordSize;
}

// The account whose whole mailbox the database holds now, if any.
const Account* gDatabaseHolds = nullptr;

void ForgetEverything(const Account* account) {
    PrintedMessageDatabase().DeleteFile();
    gDatabaseHolds = nullptr;
    if (account) account->ForgetPosition();
}

// ---- the check --------------------------------------------------------------------------------

void BM_Check(benchmark::State& state, Protocol protocol, Mode mode, Mailbox kind = Mailbox::Small, bool secure = true) {
    QuietStdout quiet;
    Config config;
    Account& account = mode == Mode::Delete ? DeletingAccount() : TheAccount(protocol, kind);
    account.queue->Details().secure = secure;
    const auto count = static_cast<std::uintmax_t>(MessageCount());
    // Dovecot takes the new files in and builds its indexes on the first session: not ours to time.
    // The untimed check also fills the database for the modes that need it full.
    if (!account.warm || (mode != Mode::First && mode != Mode::Delete && gDatabaseHolds != &account)) {
        ForgetEverything(&account);
        const std::uintmax_t logBefore = LogSize();
        account.queue->Process(false, config);
        account.warm = true;
        // A later check that finds messages left over would be blamed for this one.
        if (const std::uintmax_t records = DatabaseRecords(); records != count) {
            const std::string what = "the untimed check before it recorded " + std::to_string(records) + " of " +
                                     std::to_string(count) + " messages";
            std::cerr << "bench: " << (protocol == Protocol::Pop3 ? "POP3" : "IMAP") << ": " << what << "\n";
            ShowLogSince(logBefore);
            state.SkipWithError(what.c_str());
            return;
        }
        gDatabaseHolds = &account;
    }
    ResetPeakMemory();

    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (mode == Mode::Delete) RefillMailbox(account);
        if (mode == Mode::First || mode == Mode::Delete) ForgetEverything(&account);
        if (mode == Mode::Restart) account.ForgetPosition();
        const long runsBefore = account.action->runs;
        const std::uintmax_t logBefore = LogSize();
        state.ResumeTiming();

        const double cpuBefore = CpuMilliseconds();
        account.queue->Process(false, config);
        cpu += CpuMilliseconds() - cpuBefore;

        state.PauseTiming();
        const long runs = account.action->runs - runsBefore;
        const bool everyMessage = mode == Mode::First || mode == Mode::Delete;
        const bool right = everyMessage ? static_cast<std::uintmax_t>(runs) == count : runs == 0;
        const std::uintmax_t records = DatabaseRecords();
        if (!right || records != count) {
            const std::string what = "the check did not handle the mailbox as expected: " + std::to_string(runs) +
                                     " messages through the actions (expected " +
                                     std::to_string(everyMessage ? count : 0) + "), " + std::to_string(records) +
                                     " records (expected " + std::to_string(count) + ")";
            std::cerr << "bench: " << (protocol == Protocol::Pop3 ? "POP3" : "IMAP") << " check of " << count << " messages: " << what
                      << "\n";
            ShowLogSince(logBefore);
            state.SkipWithError(what.c_str());
            gDatabaseHolds = nullptr;
            break;
        }
        gDatabaseHolds = &account;
        state.ResumeTiming();
    }
    // Messages of the mailbox covered per second (a same-run check examines only the last one).
    state.counters["msgs_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate);
    state.counters["messages"] = static_cast<double>(count);
    state.counters["cpu_ms_per_msg"] = cpu / static_cast<double>(std::max<std::uint64_t>(state.iterations() * count, 1));
    ReportMemory(state);
}

// ---- the reference client ----------------------------------------------------------------------

// Just what reading every message takes: a socket, a read buffer, one request per message and
// the answer scanned for its end, its bytes dropped.
class MinimalClient {
public:
    // Over TLS the bytes go through our transport (the TLS library and its read-ahead), with no
    // mail protocol library above it.
    MinimalClient(std::uint16_t port, bool secure) {
        if (secure) {
            auto opened = platform::mail::Transport::Open("localhost", port, true, std::chrono::seconds(60),
                                                          std::make_shared<platform::mail::CancelSignal>(), nullptr);
            if (!opened) throw std::runtime_error("minimal client: " + opened.GetError().text);
            tls_ = std::move(*opened);
            return;
        }
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("minimal client: cannot connect to port " + std::to_string(port));
        }
    }
    ~MinimalClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    MinimalClient(const MinimalClient&) = delete;
    MinimalClient& operator=(const MinimalClient&) = delete;

    void Send(const std::string& line) {
        const std::string text = line + "\r\n";
        if (tls_) {
            if (!tls_->WriteAll(text.data(), text.size())) throw std::runtime_error("minimal client: send failed");
            return;
        }
        if (::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("minimal client: send failed");
        }
    }

    // The next line without its CRLF.
    std::string_view Line() {
        for (;;) {
            if (const void* end = std::memchr(buffer_ + begin_, '\n', end_ - begin_)) {
                const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(end) - buffer_);
                std::string_view line(buffer_ + begin_, stop - begin_);
                begin_ = stop + 1;
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                return line;
            }
            Fill();
        }
    }

    void Skip(std::size_t count) {
        while (count > 0) {
            if (begin_ == end_) Fill();
            const std::size_t take = std::min(count, end_ - begin_);
            begin_ += take;
            count -= take;
        }
    }

private:
    void Fill() {
        if (begin_ > 0) {
            std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        if (end_ == sizeof buffer_) throw std::runtime_error("minimal client: line too long");
        const ssize_t n = tls_ ? tls_->Read(buffer_ + end_, sizeof buffer_ - end_) : ::recv(fd_, buffer_ + end_, sizeof buffer_ - end_, 0);
        if (n <= 0) throw std::runtime_error("minimal client: connection closed");
        end_ += static_cast<std::size_t>(n);
    }

    int fd_ = -1;
    std::unique_ptr<platform::mail::Transport> tls_;
    char buffer_[64 * 1024];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

void ImapCommand(MinimalClient& client, const std::string& tag, const std::string& command) {
    client.Send(tag + " " + command);
    for (;;) {
        const std::string_view line = client.Line();
        if (line.starts_with(tag + " ")) {
            if (!line.substr(tag.size() + 1).starts_with("OK")) throw std::runtime_error("minimal client: " + std::string(line));
            return;
        }
        // A literal: its bytes follow the line.
        if (line.ends_with("}")) {
            const std::size_t open = line.rfind('{');
            if (open != std::string_view::npos) client.Skip(std::stoul(std::string(line.substr(open + 1))));
        }
    }
}

// `asCheck`: the three requests of a check per message, as it words them, instead of one.
void ReadImap(const Login& login, int count, bool secure, bool asCheck) {
    MinimalClient client(secure ? 993 : 143, secure);
    client.Line();
    ImapCommand(client, "l", "LOGIN " + login.user + " " + login.password);
    ImapCommand(client, "s", "SELECT INBOX");
    for (int n = 1; n <= count; ++n) {
        const std::string number = std::to_string(n);
        if (asCheck) {
            ImapCommand(client, "u", "FETCH " + number + " UID");
            ImapCommand(client, "z", "FETCH " + number + " RFC822.SIZE");
        }
        ImapCommand(client, "f", "FETCH " + number + " BODY.PEEK[]");
    }
    ImapCommand(client, "o", "LOGOUT");
}

void Pop3Command(MinimalClient& client, const std::string& command, bool multiline) {
    client.Send(command);
    if (!client.Line().starts_with("+OK")) throw std::runtime_error("minimal client: " + command + " refused");
    if (multiline) {
        while (client.Line() != ".") {
        }
    }
}

void ReadPop3(const Login& login, int count, bool secure, bool asCheck) {
    MinimalClient client(secure ? 995 : 110, secure);
    client.Line();
    Pop3Command(client, "USER " + login.user, false);
    Pop3Command(client, "PASS " + login.password, false);
    for (int n = 1; n <= count; ++n) {
        const std::string number = std::to_string(n);
        if (asCheck) {
            Pop3Command(client, "UIDL " + number, false);
            Pop3Command(client, "LIST " + number, false);
        }
        Pop3Command(client, "RETR " + number, true);
    }
    Pop3Command(client, "QUIT", false);
}

void BM_Minimal(benchmark::State& state, Protocol protocol, bool secure, bool asCheck) {
    Account& account = TheAccount(protocol, Mailbox::Mixed);
    const int count = MessageCount();
    const auto read = [&] {
        protocol == Protocol::Pop3 ? ReadPop3(account.login, count, secure, asCheck)
                                   : ReadImap(account.login, count, secure, asCheck);
    };
    if (!account.warm) {
        read();
        account.warm = true;
    }
    ResetPeakMemory();
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = CpuMilliseconds();
        read();
        cpu += CpuMilliseconds() - cpuBefore;
    }
    state.counters["msgs_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_msg"] = cpu / static_cast<double>(std::max<std::int64_t>(state.iterations() * count, 1));
    ReportMemory(state);
}

// ---- the steps of a check, each repeated per message -------------------------------------------
//
// At most 1000 messages each: the rate per message is what counts, and the run stays short.

int StepCount() { return std::min(MessageCount(), 1000); }

std::shared_ptr<MailProtocol> OpenSession(Protocol protocol, const Login& login) {
    std::shared_ptr<MailProtocol> session;
    if (protocol == Protocol::Pop3) {
        session = std::make_shared<Pop3>();
    } else {
        session = std::make_shared<Imap>();
    }
    session->Connect(kServer, true);
    session->Login(ToWide(login.user), ToWide(login.password));
    session->SelectMailbox(L"INBOX");
    return session;
}

std::shared_ptr<MailProtocol> OpenSession(Protocol protocol) { return OpenSession(protocol, TheAccount(protocol).login); }

// GetMessageUid: a check asks it twice per examined message (RememberPosition and the look-up).
void BM_StepUid(benchmark::State& state, Protocol protocol) {
    auto session = OpenSession(protocol);
    const std::int32_t count = std::min(session->GetMessageCount(), StepCount());
    for (auto _ : state) {
        for (std::int32_t i = 1; i <= count; ++i) benchmark::DoNotOptimize(session->GetMessageUid(i));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// GetMessage: fetch and parse.
void BM_StepFetch(benchmark::State& state, Protocol protocol) {
    auto session = OpenSession(protocol);
    const std::int32_t count = std::min(session->GetMessageCount(), StepCount());
    for (auto _ : state) {
        for (std::int32_t i = 1; i <= count; ++i) benchmark::DoNotOptimize(session->GetMessage(i));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

constexpr std::size_t kLargeMessageSize = 50u * 1024u * 1024u;

std::string LargeMessage(int) {
    std::string text = "From: Sender <sender@example.org>\nSubject: One long line\n\n";
    text.append(kLargeMessageSize - text.size() - 1, 'x');
    return text + "\n";
}

void BM_LargeMessage(benchmark::State& state, Protocol protocol) {
    static std::map<Protocol, Login> logins;
    if (!logins.count(protocol)) {
        logins[protocol] = NewMailbox(protocol == Protocol::Pop3 ? "benchlargepop3" : "benchlargeimap", 1, LargeMessage);
    }
    auto session = OpenSession(protocol, logins[protocol]);
    double worst = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        const double before = PeakMemoryMiB();
        benchmark::DoNotOptimize(session->GetMessage(1));
        worst = std::max(worst, (PeakMemoryMiB() - before) * 1024.0 * 1024.0 / kLargeMessageSize);
    }
    state.counters["peak_per_size"] = worst;
}

constexpr std::size_t kLargeActionSize = 120u * 1024u * 1024u;

std::string LargeTextMessage(int) {
    std::string text = "From: Sender <sender@example.org>\nTo: bench@example.org\nSubject: Large text\n"
                       "Date: Mon, 3 Jan 2011 10:00:00 +0100\nContent-Type: text/plain; charset=utf-8\n\n";
    const std::string line = "The quick brown fox jumps over the lazy dog, then walks home again slowly.\n";
    while (text.size() + line.size() <= kLargeActionSize) text += line;
    return text;
}

// A check (IMAPQueue::Process, the module's work and all) of one large message whose one action
// saves it or starts a program: what the action costs beside the message.
void BM_LargeActions(benchmark::State& state, bool save) {
    QuietStdout quiet;
    Config config;
    const std::string user = save ? "benchlargesave" : "benchlargerun";
    const Login login = NewMailbox(user, 1, LargeTextMessage);
    auto queue = std::make_shared<IMAPQueue>();
    queue->Name() = L"Bench large";
    queue->Details() = {kServer, ToWide(login.user), ToWide(login.password), true};
    const fs::path saved = fs::path(ToNarrow(GetDataFolder(), CP_UTF8)) / "saved";
    if (save) {
        queue->Actions().Add(std::make_shared<SaveMessage>(SaveMessageSettings{ToWide(saved.string()) + L"/? serial ?.eml"}));
    } else {
        queue->Actions().Add(std::make_shared<RunProgram>(RunProgramSettings{L"/bin/true", L"\"? subject ?\" ? from ?", 60}));
    }
    double worst = 0;
    for (auto _ : state) {
        ForgetEverything(nullptr);
        LastSeenPositions::Instance().Set(LastSeenPositions::ImapKey(kServer, ToWide(login.user), L"INBOX"), SeenPosition{});
        const std::uintmax_t logBefore = LogSize();
        ResetPeakMemory();
        const double before = PeakMemoryMiB();
        queue->Process(false, config);
        worst = std::max(worst, (PeakMemoryMiB() - before) * 1024.0 * 1024.0 / kLargeActionSize);
        if (DatabaseRecords() != 1) {
            ShowLogSince(logBefore);
            state.SkipWithError("the check did not handle the message");
            return;
        }
    }
    if (save && (!fs::exists(saved) || fs::is_empty(saved))) state.SkipWithError("nothing was saved");
    state.counters["peak_per_size"] = worst;
    state.counters["peak_above_MiB"] = worst * kLargeActionSize / (1024.0 * 1024.0);
}

// Parse, set "QueueName", take the key: the in-process part of GetMessage and step 6.
void BM_StepParseAndKey(benchmark::State& state) {
    const int count = StepCount();
    std::vector<std::string> texts;
    for (int n = 1; n <= count; ++n) texts.push_back(SmallMessage(n));
    for (auto _ : state) {
        for (int n = 0; n < count; ++n) {
            Message message(texts[n].data(), texts[n].size(), static_cast<std::uint32_t>(n + 1));
            message.SetHeader(L"QueueName", L"Bench");
            benchmark::DoNotOptimize(message.GetKey());
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

std::wstring StepUid(int n) { return L"1702990000_" + std::to_wstring(n); }
const std::wstring kAccountKey = L"0123456789abcdef0123456789abcdef";

// The database's part for a new message: two look-ups that miss and the record's append.
void BM_StepDatabaseNew(benchmark::State& state) {
    const int count = StepCount();
    PrintedMessageDatabase database;
    for (auto _ : state) {
        state.PauseTiming();
        ForgetEverything(nullptr);
        state.ResumeTiming();
        for (int n = 1; n <= count; ++n) {
            const std::wstring uid = StepUid(n), key = L"key-" + std::to_wstring(n);
            benchmark::DoNotOptimize(database.Find(uid, L"dummy", kAccountKey));
            benchmark::DoNotOptimize(database.Find(uid, key, kAccountKey));
            database.Add(uid, key, kAccountKey);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The database's part for a known message: one look-up that hits.
void BM_StepDatabaseKnown(benchmark::State& state) {
    const int count = StepCount();
    PrintedMessageDatabase database;
    ForgetEverything(nullptr);
    for (int n = 1; n <= count; ++n) database.Add(StepUid(n), L"key-" + std::to_wstring(n), kAccountKey);
    for (auto _ : state) {
        for (int n = 1; n <= count; ++n) benchmark::DoNotOptimize(database.Find(StepUid(n), L"dummy", kAccountKey));
    }
    state.SetItemsProcessed(state.iterations() * count);
    ForgetEverything(nullptr);
}

// The "Processing message" line of every handled message.
void BM_StepLogLine(benchmark::State& state) {
    QuietStdout quiet;
    const int count = StepCount();
    for (auto _ : state) {
        for (int n = 1; n <= count; ++n) {
            Log::Instance().SendMsg(L"Processing message Order " + std::to_wstring(n) + L" from Sender <s@example.org>");
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The serial counter, advanced once per handled message.
void BM_StepSerialNumber(benchmark::State& state) {
    const int count = StepCount();
    for (auto _ : state) {
        for (int n = 1; n <= count; ++n) NextSerialNumber();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The test for a stop, pause or continue request before each message: as the check makes it (a
// wait of 1 ms when nothing is requested), and as a poll that does not wait.
void BM_StepStatusTest(benchmark::State& state, bool poll) {
    const int count = StepCount();
    EventChangeServiceStatus statusChange;
    statusChange.Reset();
    for (auto _ : state) {
        for (int n = 1; n <= count; ++n) {
            benchmark::DoNotOptimize(poll ? statusChange.Wait(0) == kWaitObject0 : statusChange.IsSignalled());
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void RegisterAll() {
    const auto check = [](const char* name, Protocol protocol, Mode mode, int iterations) {
        benchmark::RegisterBenchmark(name, [protocol, mode](benchmark::State& s) { BM_Check(s, protocol, mode); })
            ->Iterations(iterations)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    };
    check("BM_Check/pop3/first", Protocol::Pop3, Mode::First, 2);
    check("BM_Check/pop3/restart", Protocol::Pop3, Mode::Restart, 2);
    check("BM_Check/pop3/same_run", Protocol::Pop3, Mode::SameRun, 5);
    check("BM_Check/pop3/delete", Protocol::Pop3, Mode::Delete, 2);
    check("BM_Check/imap/first", Protocol::Imap, Mode::First, 2);
    check("BM_Check/imap/restart", Protocol::Imap, Mode::Restart, 2);
    check("BM_Check/imap/same_run", Protocol::Imap, Mode::SameRun, 5);

    // The mixed mailbox: each protocol's bare clients first (one request per message, then a check's
    // three), then the check beside them.
    for (const Protocol protocol : {Protocol::Imap, Protocol::Pop3}) {
        const std::string name = protocol == Protocol::Pop3 ? "pop3" : "imap";
        for (const bool asCheck : {false, true}) {
            for (const bool secure : {false, true}) {
                const std::string full = (asCheck ? "BM_Minimal3/" : "BM_Minimal/") + name + (secure ? "/tls" : "/plain");
                benchmark::RegisterBenchmark(full.c_str(), [protocol, secure, asCheck](benchmark::State& s) {
                    BM_Minimal(s, protocol, secure, asCheck);
                })->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
            }
        }
        for (const Mode mode : {Mode::First, Mode::Restart}) {
            for (const bool secure : {false, true}) {
                const std::string full = "BM_Mixed/" + name + (mode == Mode::First ? "/first" : "/restart") + (secure ? "/tls" : "/plain");
                benchmark::RegisterBenchmark(full.c_str(), [protocol, mode, secure](benchmark::State& s) {
                    BM_Check(s, protocol, mode, Mailbox::Mixed, secure);
                })->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
            }
        }
    }

    const auto step = [](const char* name, auto function) {
        benchmark::RegisterBenchmark(name, function)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    };
    step("BM_StepUid/pop3", [](benchmark::State& s) { BM_StepUid(s, Protocol::Pop3); });
    step("BM_StepUid/imap", [](benchmark::State& s) { BM_StepUid(s, Protocol::Imap); });
    step("BM_StepFetch/pop3", [](benchmark::State& s) { BM_StepFetch(s, Protocol::Pop3); });
    step("BM_StepFetch/imap", [](benchmark::State& s) { BM_StepFetch(s, Protocol::Imap); });
    step("BM_StepParseAndKey", BM_StepParseAndKey);
    step("BM_StepDatabaseNew", BM_StepDatabaseNew);
    step("BM_StepDatabaseKnown", BM_StepDatabaseKnown);
    step("BM_StepLogLine", BM_StepLogLine);
    step("BM_StepSerialNumber", BM_StepSerialNumber);
    step("BM_StepStatusTest/IsSignalled", [](benchmark::State& s) { BM_StepStatusTest(s, false); });
    step("BM_StepStatusTest/Wait0", [](benchmark::State& s) { BM_StepStatusTest(s, true); });
    step("BM_LargeMessage/pop3", [](benchmark::State& s) { BM_LargeMessage(s, Protocol::Pop3); });
    step("BM_LargeMessage/imap", [](benchmark::State& s) { BM_LargeMessage(s, Protocol::Imap); });
    step("BM_LargeActions/imap/save", [](benchmark::State& s) { BM_LargeActions(s, true); });
    step("BM_LargeActions/imap/run", [](benchmark::State& s) { BM_LargeActions(s, false); });
}

}  // namespace

int main(int argc, char** argv) {
    PeerSetting("TAVREL_DOVECOT_DIR");
    PeerSetting("TAVREL_DOVECOT_SCRIPT");
    BenchRoot root("bench-check");
    // The peer's certificate is signed by the test authority.
    if (const char* ca = std::getenv("TAVREL_TEST_CA")) platform::mail::SetTrustedCaFileForTesting(ca);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
