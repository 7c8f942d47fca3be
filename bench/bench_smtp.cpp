// Cost of sending one message of about 10 KiB with SmtpClient (export, envelope, one connection with
// the whole dialogue), beside a bare libcurl send of the same bytes, a new connection each time.
// Runs under scripts/with-peers.sh: plain (port 25) and STARTTLS (587) go to the standing sink on
// 127.0.0.1; TLS from the first byte (465) to an aiosmtpd of tests/smtp/smtp_server.py on
// 127.0.0.21 that has nothing on 587, so SmtpClient pays its refused first try there.
//
//   BM_Client/mode:M   SmtpClient::Send (Connect before it, not timed)
//   BM_Bare/mode:M     curl_easy_perform with the minimum of options, libcurl's own defaults for
//                      the trusted store
//   BM_Pair/mode:M     one of each per iteration, alternating which goes first
// M is 0 for plain, 1 for STARTTLS, 2 for TLS from the first byte. Counters median_ms and p90_ms
// are over the iterations of the run; BM_Pair reports client_ and bare_ ones and their ratio.
// Compare the two with BM_Pair: a plain send is a few round trips to a Python sink, so on a busy
// machine its time follows the load of the moment, and runs seconds apart can differ severalfold.
#include "base/Strings.h"
#include "platform/curl/CurlLibrary.h"
#include "service/mail/MimeBuilder.h"
#include "service/mail/SmtpClient.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

enum Mode { kPlain, kStartTls, kImplicit };

constexpr const char* kImplicitAddress = "127.0.0.21";

std::unique_ptr<MimeBuilder> TenKilobyteMessage() {
    auto message = std::make_unique<MimeBuilder>();
    message->Prepare();
    message->SetHeader(L"To", L"Bob <bob@example.com>");
    message->SetHeader(L"From", L"Alice <alice@example.org>");
    message->SetHeader(L"Subject", L"Benchmark message");
    std::wstring body;
    while (body.size() < 10 * 1024) body += L"The quick brown fox jumps over the lazy dog, again and again.\r\n";
    message->SetText(body);
    return message;
}

// The aiosmtpd with only 465, for the whole run.
class ImplicitOnlySink {
public:
    ImplicitOnlySink() {
        const char* ca = std::getenv("TAVREL_DOVECOT_DIR");
        if (!ca) throw std::runtime_error("run under scripts/with-peers.sh");
        record_ = std::filesystem::temp_directory_path() / ("bench-smtp-" + std::to_string(getpid()));
        std::filesystem::create_directories(record_);
        const std::string script = std::string(TAVREL_SOURCE_DIR) + "/tests/smtp/smtp_server.py";
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execl("/usr/bin/python3", "python3", script.c_str(), "implicit-only", kImplicitAddress, record_.c_str(), ca,
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string ready;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') ready += c;
        close(out[0]);
        if (ready != "ready") throw std::runtime_error("the implicit-TLS sink did not start");
    }
    ~ImplicitOnlySink() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(record_, ignored);
    }

private:
    pid_t pid_ = -1;
    std::filesystem::path record_;
};

ImplicitOnlySink& Sink() {
    static ImplicitOnlySink sink;
    return sink;
}

double Median(std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void Report(benchmark::State& state, std::vector<double>& ms, const std::string& prefix = "") {
    if (ms.empty()) return;
    state.counters[prefix + "median_ms"] = Median(ms);
    state.counters[prefix + "p90_ms"] = ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::wstring ClientServer(Mode mode) { return mode == kImplicit ? ToWide(kImplicitAddress) : L"localhost"; }

double ClientSend(const std::wstring& server, Mode mode, MimeBuilder& message) {
    SmtpClient client;
    client.Connect(server, false, mode != kPlain);
    const auto start = std::chrono::steady_clock::now();
    client.Send(message);
    return MillisecondsSince(start);
}

void BM_Client(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    if (mode == kImplicit) Sink();
    auto message = TenKilobyteMessage();
    const std::wstring server = ClientServer(mode);
    std::vector<double> ms;
    for (auto _ : state) ms.push_back(ClientSend(server, mode, *message));
    Report(state, ms);
}

struct Upload {
    std::string_view rest;
};

size_t Read(char* buffer, size_t size, size_t count, void* context) {
    auto* upload = static_cast<Upload*>(context);
    const size_t n = std::min(size * count, upload->rest.size());
    std::memcpy(buffer, upload->rest.data(), n);
    upload->rest.remove_prefix(n);
    return n;
}

std::string BareUrl(Mode mode) {
    return mode == kPlain      ? "smtp://localhost:25"
           : mode == kStartTls ? "smtp://localhost:587"
                               : std::string("smtps://") + kImplicitAddress + ":465";
}

// One send of text; false, with the words in error, when libcurl fails.
bool BareSend(const std::string& url, Mode mode, const std::string& text, double& ms, std::string& error) {
    const auto start = std::chrono::steady_clock::now();
    CURL* h = curl_easy_init();
    curl_slist* rcpt = curl_slist_append(nullptr, "bob@example.com");
    Upload upload{text};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    if (mode == kStartTls) curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, "alice@example.org");
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, Read);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    const CURLcode result = curl_easy_perform(h);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(h);
    ms = MillisecondsSince(start);
    if (result != CURLE_OK) error = curl_easy_strerror(result);
    return result == CURLE_OK;
}

void BM_Bare(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    if (mode == kImplicit) Sink();
    platform::curl::InitialiseLibrary();
    const std::string text = TenKilobyteMessage()->Export();
    const std::string url = BareUrl(mode);
    std::vector<double> ms;
    for (auto _ : state) {
        double one = 0;
        std::string error;
        const bool sent = BareSend(url, mode, text, one, error);
        ms.push_back(one);
        if (!sent) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    Report(state, ms);
}

void BM_Pair(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    if (mode == kImplicit) Sink();
    platform::curl::InitialiseLibrary();
    auto message = TenKilobyteMessage();
    const std::string text = message->Export();
    const std::wstring server = ClientServer(mode);
    const std::string url = BareUrl(mode);
    std::vector<double> client;
    std::vector<double> bare;
    bool clientFirst = true;
    for (auto _ : state) {
        for (bool clientTurn : {clientFirst, !clientFirst}) {
            if (clientTurn) {
                client.push_back(ClientSend(server, mode, *message));
                continue;
            }
            double one = 0;
            std::string error;
            if (!BareSend(url, mode, text, one, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            bare.push_back(one);
        }
        clientFirst = !clientFirst;
    }
    Report(state, client, "client_");
    Report(state, bare, "bare_");
    if (!bare.empty()) state.counters["ratio"] = Median(client) / Median(bare);
}

void Modes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mode"});
    for (int mode : {kPlain, kStartTls, kImplicit}) b->Arg(mode);
    b->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
}

}  // namespace

BENCHMARK(BM_Client)->Apply(Modes);
BENCHMARK(BM_Bare)->Apply(Modes);
BENCHMARK(BM_Pair)->Apply(Modes);

BENCHMARK_MAIN();
