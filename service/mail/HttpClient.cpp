/*
 * Downloads one web resource per Get call through platform::http::Fetch and wraps the body in
 * GlobalMemory, turning each library failure into an Exception with source "http". The constructor
 * sets the library up once per process, guarded by an atomic flag.
 */
#include "service/mail/HttpClient.h"

#include "base/Exception.h"
#include "common/GlobalMemory.h"
#include "base/Strings.h"
#include "platform/curl/CurlLibrary.h"
#include "platform/http/HttpFetch.h"
#include "service/mail/LibraryErrorText.h"

#include <atomic>

namespace {

constexpr const wchar_t* kHttpSource = L"http";

// Set by the first client that set the library up; never cleared.
std::atomic<bool> libraryInitialised{false};

[[noreturn]] void Throw(const platform::curl::Failure& failure, std::uint32_t line) {
    // LibraryErrorText caps the length of the library's message.
    throw Exception(LibraryErrorText(failure.text), line, kHttpSource);
}

}  // namespace

HttpClient::HttpClient() {
    if (libraryInitialised.load()) return;
    if (!platform::curl::InitialiseLibrary()) Throw(platform::curl::MakeFailure(platform::curl::kHttpInitialise), 16);
    libraryInitialised.store(true);
}

HttpClient::~HttpClient() { Disconnect(); }

std::shared_ptr<GlobalMemory> HttpClient::Get(const std::wstring& address, bool secure,
                                              std::optional<std::chrono::milliseconds> timeLimit) {
    // The address is split at its first slash: "host:8080/img/a.png" gives host "host:8080" and
    // path "/img/a.png", each converted to UTF-8.
    const std::string host = ToNarrow(GetUrlHost(address), CP_UTF8);
    const std::string path = ToNarrow(GetUrlPath(address), CP_UTF8);
    auto download = platform::http::Fetch(host, path, secure, timeLimit);
    // A failure in the connect phase takes code 34, and any later one takes 47.
    if (download.failure) Throw(*download.failure, download.phase == platform::http::Phase::Connect ? 34 : 47);
    return std::make_shared<GlobalMemory>(std::move(download.body));
}

void HttpClient::Disconnect() {}

std::wstring GetUrlHost(std::wstring_view address) { return std::wstring(address.substr(0, address.find_first_of(L"/\\"))); }

std::wstring GetUrlPath(std::wstring_view address) {
    const auto slash = address.find_first_of(L"/\\");
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(address.substr(slash));
}
