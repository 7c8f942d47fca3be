/*
 * Builds an address from a host and a path and downloads it with one libcurl easy transfer.
 * ComposeUrl checks the host, cuts off fragment and query, percent-encodes path and query, and
 * assembles them through curl's URL interface. Fetch calls it, then sets limits on the transfer:
 * the defaults or the test override, shortened by an optional time limit. The body gathers in a
 * capped Sink through OnBody, and a pre-request callback records whether a request went out, which
 * picks the phase reported with a failure. curl result codes are mapped to the library's own
 * failure codes.
 */
#include "platform/http/HttpFetch.h"

#include "platform/curl/CurlLibrary.h"
#include "platform/curl/Transfer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>

namespace platform::http {
namespace {

using curl::Failure;
using curl::MakeFailure;

// Read and written only under limitsMutex, so a test may change it while another thread fetches;
// each Fetch copies it once at its start.
std::mutex limitsMutex;
std::optional<Limits> limitsForTesting;

Limits CurrentLimits() {
    std::lock_guard lock(limitsMutex);
    return limitsForTesting.value_or(Limits{});
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters that stand for themselves in a path (RFC 3986 pchar and "/"), and in a query.
bool StaysInPath(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("-._~!$&'()*+,;=:@/", c) != nullptr;
}

// Each byte outside the kept set becomes %XX in upper-case hex: a space gives "%20", byte 0xC3
// gives "%C3". A '%' stays only when two hex digits follow, so "%2F" is kept but "%zz" becomes
// "%25zz". Only in a query does '?' stand for itself.
std::string Encode(std::string_view text, bool query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool escape = c == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2]);
        if (StaysInPath(c) || (query && c == '?') || escape) {
            out += c;
        } else {
            // Through unsigned char, so a byte of 0x80 or more (UTF-8) indexes kHex by its true
            // value.
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// Bytes of 0x80 and above pass, so a UTF-8 host name reaches curl_url_set unchanged.
bool IsBadHostCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == ' ' || c == '@';
}

// Splits "name", "name:port", "[v6]" or "[v6]:port"; false when the text is none of these.
bool SplitHostPort(std::string_view text, std::string& name, std::string& port) {
    // Traces: "[::1]:8080" gives name "[::1]" with its brackets and port "8080"; "example.org"
    // gives the name and leaves port empty; "a:b:c" fails because from_chars stops at the second
    // ':'; "::1" fails with an empty name; a port of "0", "65536" or "+80" fails.
    std::string_view rest;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return false;
        name = std::string(text.substr(0, close + 1));
        rest = text.substr(close + 1);
    } else {
        const auto colon = text.find(':');
        name = std::string(text.substr(0, colon));
        if (colon != std::string_view::npos) rest = text.substr(colon);
    }
    if (name.empty() || name == "[]") return false;
    if (rest.empty()) return true;
    if (rest.front() != ':') return false;
    rest.remove_prefix(1);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || end != rest.data() + rest.size() || value == 0 || value > 65535) return false;
    port = std::string(rest);
    return true;
}

// `overflowed` tells a write error caused by the cap apart from any other write error once the
// transfer has ended.
struct Sink {
    std::vector<unsigned char> body;
    std::size_t cap = 0;
    bool overflowed = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<Sink*>(context);
    const size_t n = size * count;
    // Compared by subtraction, so size plus n cannot overflow; a chunk that would pass the cap is
    // refused whole, so body never exceeds cap. With 100 bytes left, a 100-byte chunk fits and a
    // 101-byte one fails.
    if (n > sink->cap - sink->body.size()) {
        sink->overflowed = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    sink->body.insert(sink->body.end(), data, data + n);
    return n;
}

// curl calls this once a connection is up, just before a request is sent; the flag set here makes
// a later failure count as Phase::Fetch.
int OnRequest(void* context, char*, char*, int, int) {
    *static_cast<bool*>(context) = true;
    return CURL_PREREQFUNC_OK;
}

std::uint32_t CodeOf(curl::Cause cause) {
    switch (cause) {
    case curl::Cause::HostNotFound: return curl::kHttpHostNotFound;
    case curl::Cause::ConnectionRefused: return curl::kHttpConnectionRefused;
    case curl::Cause::TimedOut: return curl::kHttpTimedOut;
    case curl::Cause::TlsFailed: return curl::kHttpTlsFailed;
    case curl::Cause::CertificateRejected: return curl::kHttpCertificateRejected;
    case curl::Cause::ConnectionLost: return curl::kHttpConnectionLost;
    // Other, and any cause without a code of its own, becomes kHttpFailed.
    case curl::Cause::Other: break;
    }
    return curl::kHttpFailed;
}

}  // namespace

void SetLimitsForTesting(std::optional<Limits> limits) {
    std::lock_guard lock(limitsMutex);
    limitsForTesting = limits;
}

// Trace: path "/a\b?x=1 y#top" drops "#top", splits query "x=1 y", turns the path into "/a/b" and
// the query into "x=1%20y". An empty path becomes "/".
Url ComposeUrl(std::string_view host, std::string_view path, bool secure) {
    Url url;
    std::string name, port;
    if (host.empty() || std::any_of(host.begin(), host.end(), IsBadHostCharacter) || !SplitHostPort(host, name, port)) {
        url.failure = MakeFailure(curl::kHttpInvalidAddress);
        return url;
    }
    std::string_view query;
    // The fragment is cut before the query is looked for, so a '?' after '#' goes with the
    // fragment.
    path = path.substr(0, path.find('#'));
    if (const auto mark = path.find('?'); mark != std::string_view::npos) {
        query = path.substr(mark + 1);
        path = path.substr(0, mark);
    }
    std::string slashed(path.empty() ? std::string_view("/") : path);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');

    const curl::UrlHandle handle(curl_url());
    const std::string encodedPath = Encode(slashed, false);
    const std::string encodedQuery = Encode(query, true);
    char* text = nullptr;
    // Each setter runs only when all before it succeeded; port and query are set only when
    // present, and text stays null unless the whole URL was produced.
    const bool built = handle && curl_url_set(handle.get(), CURLUPART_SCHEME, secure ? "https" : "http", 0) == CURLUE_OK &&
                       curl_url_set(handle.get(), CURLUPART_HOST, name.c_str(), 0) == CURLUE_OK &&
                       (port.empty() || curl_url_set(handle.get(), CURLUPART_PORT, port.c_str(), 0) == CURLUE_OK) &&
                       curl_url_set(handle.get(), CURLUPART_PATH, encodedPath.c_str(), 0) == CURLUE_OK &&
                       (query.empty() || curl_url_set(handle.get(), CURLUPART_QUERY, encodedQuery.c_str(), 0) == CURLUE_OK) &&
                       curl_url_get(handle.get(), CURLUPART_URL, &text, 0) == CURLUE_OK;
    if (!built) {
        url.failure = MakeFailure(curl::kHttpInvalidAddress);
    } else {
        // Copied into the string before curl_free releases curl's buffer below.
        url.text = text;
    }
    curl_free(text);
    return url;
}

Download Fetch(std::string_view host, std::string_view path, bool secure,
               std::optional<std::chrono::milliseconds> timeLimit) {
    Download download;
    // Library set-up comes first; no address work or transfer happens without it.
    if (!curl::InitialiseLibrary()) {
        download.failure = MakeFailure(curl::kHttpInitialise);
        return download;
    }
    const Url url = ComposeUrl(host, path, secure);
    if (url.failure) {
        download.failure = url.failure;
        return download;
    }
    curl::Transfer transfer;
    if (!transfer) {
        download.failure = MakeFailure(curl::kHttpInitialise);
        return download;
    }
    // Trace: a 5 s timeLimit makes connect 5 s (from 20 s) and whole 5 s (from 2 min); 0 ms
    // becomes 1 ms for both; 10 min changes nothing because std::min keeps the smaller default.
    Limits limits = CurrentLimits();
    if (timeLimit) {
        // curl reads 0 as no limit at all.
        const auto limit = std::max(*timeLimit, std::chrono::milliseconds(1));
        limits.connect = std::min(limits.connect, limit);
        limits.whole = std::min(limits.whole, limit);
    }
    Sink sink;
    sink.cap = limits.maxBody;
    bool requested = false;
    CURL* h = transfer.Handle();
    curl_easy_setopt(h, CURLOPT_URL, url.text.c_str());
    // A redirect to any other scheme ends with CURLE_UNSUPPORTED_PROTOCOL, reported below as
    // kHttpProtocolNotAllowed.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.whole.count()));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedTime.count()));
    // A length the server announces beyond the cap fails before the body comes.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBody));
    // Makes a status of 400 or more end the transfer with CURLE_HTTP_RETURNED_ERROR; the status is
    // read back below.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    // sink and requested live on this frame and stay alive through curl_easy_perform, the only
    // call that uses them.
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, OnRequest);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &requested);
    const CURLcode result = curl_easy_perform(h);
    if (result == CURLE_OK) {
        download.body = std::move(sink.body);
        return download;
    }
    // Connect only when no request ever went out; after a first request, a failure on a redirect
    // counts as Fetch.
    download.phase = requested ? Phase::Fetch : Phase::Connect;
    switch (result) {
    case CURLE_HTTP_RETURNED_ERROR: {
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        download.failure = MakeFailure(curl::kHttpStatus, "HTTP status " + std::to_string(status));
        break;
    }
    case CURLE_TOO_MANY_REDIRECTS: download.failure = MakeFailure(curl::kHttpTooManyRedirects, transfer.Words(result)); break;
    case CURLE_UNSUPPORTED_PROTOCOL: download.failure = MakeFailure(curl::kHttpProtocolNotAllowed, transfer.Words(result)); break;
    // An announced length beyond the cap and a body that grew past it both give kHttpTooLarge with
    // the same words; a write error without overflow falls through to the general mapping.
    case CURLE_FILESIZE_EXCEEDED:
        download.failure = MakeFailure(curl::kHttpTooLarge, "more than " + std::to_string(limits.maxBody) + " bytes");
        break;
    case CURLE_WRITE_ERROR:
        if (sink.overflowed) {
            download.failure = MakeFailure(curl::kHttpTooLarge, "more than " + std::to_string(limits.maxBody) + " bytes");
            break;
        }
        [[fallthrough]];
    default: download.failure = MakeFailure(CodeOf(curl::CauseOf(result)), transfer.Words(result)); break;
    }
    return download;
}

}  // namespace platform::http
