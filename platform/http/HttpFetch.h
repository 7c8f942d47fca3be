#pragma once
// Downloads one resource over HTTP or HTTPS with libcurl, within limits: only http and https, also
// for redirects; at most five redirects; time limits on the connection, on the whole transfer and
// on a transfer that has slowed to a trickle; a cap on the size of the body, whether or not the
// server announces it. A status of 400 or more fails. Certificates and host names are verified
// against the system's trusted store.
#include "platform/curl/TransferErrors.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::http {

struct Limits {
    std::chrono::milliseconds connect{std::chrono::seconds(20)};
    std::chrono::milliseconds whole{std::chrono::minutes(2)};
    // Fails a transfer that moves fewer than `lowSpeedBytes` a second for `lowSpeedTime`.
    long lowSpeedBytes = 1024;
    std::chrono::seconds lowSpeedTime{30};
    std::size_t maxBody = 16u * 1024u * 1024u;
    long maxRedirects = 5;
};

// Test-only: use these limits instead of the defaults (nullopt: back to the defaults).
void SetLimitsForTesting(std::optional<Limits> limits);

// The address of a resource, built from its parts with libcurl's URL interface.
struct Url {
    std::string text;                      // set when the parts make an address
    std::optional<curl::Failure> failure;  // kHttpInvalidAddress otherwise
};

// `host` (UTF-8) may carry a port ("host:8080", "[::1]:8080"); an empty host, or one holding "@",
// white space or a control character, fails. `path` is what follows the host ("/a/b.png?x=1"; may be
// empty); a "\" in it counts as "/", characters that may not stand in a URL are percent-encoded
// (existing %XX escapes stay as they are) and a fragment is dropped.
Url ComposeUrl(std::string_view host, std::string_view path, bool secure);

// Where a download failed: before the first request went out (name, connection, TLS, certificate,
// an address that is not valid) or later.
enum class Phase { Connect, Fetch };

struct Download {
    std::vector<unsigned char> body;
    std::optional<curl::Failure> failure;
    Phase phase = Phase::Connect;
};

// `timeLimit`, when given, shortens the connection and whole-transfer limits to it (at least 1 ms).
Download Fetch(std::string_view host, std::string_view path, bool secure,
               std::optional<std::chrono::milliseconds> timeLimit = std::nullopt);

}  // namespace platform::http
