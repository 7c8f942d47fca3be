// Cost of sending one message of about 10 KiB with SmtpClient (export, envelope, one connection with
// the whole dialogue), beside a bare libcurl send of the same bytes, a new connection each time.
// Runs under scripts/with-peers.sh: plain (port 25) and STARTTLS (587) go to the standing sink on
// 127.0.0.1; TLS from the first byte (465) to an aiosmtpd of tests/smtp/smtp_server.py on
// 127.0.0.21 that has nothing on 587, so SmtpClient pays its refused first try there.
//
//   BM_Client/mode:M   SmtpClient::Send (Connect before it, not timed)
//   BM_Bare/mode:M     curl_easy_perform with the minimum of options, libcurl's own defaults for
//                      the trusted store
// M is 0 for plain, 1 for STARTTLS, 2 for TLS from the first byte. Counters median_ms and p90_ms
// are over the iterations of the run.
#include "common/Strings.h"
#include "platform/curl/CurlLibrary.h"
#include "service/MimeBuilder.h"
#include "service/SmtpClient.h"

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

void Report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
}

void BM_Client(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    if (mode == kImplicit) Sink();
    auto message = TenKilobyteMessage();
    const std::wstring server = mode == kImplicit ? ToWide(kImplicitAddress) : L"localhost";
    std::vector<double> ms;
    for (auto _ : state) {
        SmtpClient client;
        client.Connect(server, false, mode != kPlain);
        const auto start = std::chrono::steady_clock::now();
        client.Send(*message);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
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

void BM_Bare(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    if (mode == kImplicit) Sink();
    platform::curl::InitialiseLibrary();
    const std::string text = TenKilobyteMessage()->Export();
    const std::string url = mode == kPlain      ? "smtp://localhost:25"
                            : mode == kStartTls ? "smtp://localhost:587"
                                                : std::string("smtps://") + kImplicitAddress + ":465";
    std::vector<double> ms;
    for (auto _ : state) {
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
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (result != CURLE_OK) {
            state.SkipWithError(curl_easy_strerror(result));
            break;
        }
    }
    Report(state, ms);
}

void Modes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mode"});
    for (int mode : {kPlain, kStartTls, kImplicit}) b->Arg(mode);
    b->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
}

}  // namespace

BENCHMARK(BM_Client)->Apply(Modes);
BENCHMARK(BM_Bare)->Apply(Modes);

BENCHMARK_MAIN();
