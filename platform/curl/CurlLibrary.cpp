#include "platform/curl/CurlLibrary.h"

#include "platform/curl/Transfer.h"
#include "platform/mail/ServerText.h"

#include <atomic>
#include <mutex>

namespace platform::curl {
namespace {

constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

std::atomic<int> initialisations{0};
bool initialised = false;

}  // namespace

bool InitialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        ++initialisations;
        initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return initialised;
}

int LibraryInitialisations() { return initialisations.load(); }

Cause CauseOf(CURLcode result) {
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return Cause::HostNotFound;
    case CURLE_COULDNT_CONNECT: return Cause::ConnectionRefused;
    case CURLE_OPERATION_TIMEDOUT: return Cause::TimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CLIENTCERT: return Cause::TlsFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return Cause::CertificateRejected;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return Cause::ConnectionLost;
    default: return Cause::Other;
    }
}

Transfer::Transfer() : handle_(curl_easy_init()) {
    CURL* h = handle_.get();
    if (!h) return;
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors_);
    // Both are libcurl's defaults; set here so that no later change can loosen them.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system's trusted store. Debian's libcurl has no bundle of its own and reads the folder
    // /etc/ssl/certs at every connection: its hundreds of files took three times as long to load
    // as the one bundle that update-ca-certificates makes from them.
    curl_easy_setopt(h, CURLOPT_CAINFO, kSystemBundle);
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    // No proxy settings from the environment: the service connects where its configuration says.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
}

std::string Transfer::Words(CURLcode result) const {
    const char* words = errors_[0] ? errors_ : curl_easy_strerror(result);
    return platform::mail::ServerText(words);
}

}  // namespace platform::curl
