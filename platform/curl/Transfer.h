#pragma once
// Shared inside the SMTP and HTTP layers only: libcurl handles and what every transfer sets.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace platform::curl {

struct EasyFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyFree>;
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;
using ListHandle = std::unique_ptr<curl_slist, ListFree>;

// What went wrong in a transfer, as far as both protocols see it alike.
enum class Cause {
    HostNotFound,
    ConnectionRefused,
    TimedOut,
    TlsFailed,
    CertificateRejected,
    ConnectionLost,
    Other,
};
Cause CauseOf(CURLcode result);

// One transfer's handle with the settings every transfer shares: no signals, no verbose output,
// the server's certificate and name verified against the system's trusted store, and libcurl's
// words for a failure kept in an error buffer. Null when libcurl cannot make a handle.
class Transfer {
public:
    Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* Handle() const { return handle_.get(); }
    explicit operator bool() const { return handle_ != nullptr; }

    // libcurl's words for the failure: its error buffer, else its text for the code. Safe to show:
    // libcurl never writes credentials into either.
    std::string Words(CURLcode result) const;

private:
    EasyHandle handle_;
    char errors_[CURL_ERROR_SIZE] = {};
};

}  // namespace platform::curl
