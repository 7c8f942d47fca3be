// The HTTP client of web images: addresses, and downloads from tests/http/http_server.py, each test
// on its own loopback address with the test CA of scripts/with-peers.sh.
#include "HttpTestServer.h"

#include "base/Exception.h"
#include "common/GlobalMemory.h"
#include "base/Strings.h"
#include "platform/curl/CurlLibrary.h"
#include "platform/curl/TransferErrors.h"
#include "platform/http/HttpFetch.h"
#include "service/html/GlobalStream.h"
#include "service/mail/HttpClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

using ::testing::EndsWith;
using ::testing::HasSubstr;
namespace curl = platform::curl;
namespace http = platform::http;

namespace {

// 40 copies of every byte value from 0 to 255, 10240 bytes in all; the download tests expect
// /image.png to return exactly this sequence.
std::string ImageBytes() {
    std::string bytes;
    for (int copy = 0; copy < 40; ++copy) {
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

// Each call uses a fresh client. For paths that are not images, the tests expect the server to
// answer with the path it was asked for, so the body shows how the address was sent.
std::string BodyOf(const std::wstring& address, bool secure) {
    HttpClient client;
    return std::string(client.Get(address, secure)->GetBytes());
}

// The exception of a download that must fail.
Exception FailureOf(const std::wstring& address, bool secure) {
    // The client is made inside the try, so a failure while it is built is returned as well.
    try {
        HttpClient client;
        client.Get(address, secure);
    } catch (const Exception& e) {
        return e;
    }
    // Get returned without throwing. The test is marked failed but goes on, and the empty
    // Exception lets the caller's checks fail instead of crashing.
    ADD_FAILURE() << "downloaded " << ToNarrow(address);
    return Exception(L"");
}

// Which code the layer gave: the texts start with the code's own text.
bool HasCodeText(const Exception& e, std::uint32_t code) {
    // find accepts the code's text anywhere in the message, not only at its start.
    return e.GetMessage().find(ToWide(curl::ErrorText(code))) != std::wstring::npos;
}

// The host is everything before the first '/' or '\\', and the path keeps that separator. For
// example, "host\\dir/x" gives "host" and "\\dir/x". With no separator the path is empty, and a
// port stays part of the host.
TEST(HttpAddress, HostAndPathSplitAtTheFirstSlashOrBackslash) {
    struct Case {
        const wchar_t* address;
        const wchar_t* host;
        const wchar_t* path;
    };
    for (const Case& c : {Case{L"imagehost/img/a.png", L"imagehost", L"/img/a.png"}, Case{L"host\\dir/x", L"host", L"\\dir/x"},
                          Case{L"host", L"host", L""}, Case{L"host:8080/a\\b", L"host:8080", L"/a\\b"}, Case{L"", L"", L""}}) {
        EXPECT_EQ(GetUrlHost(c.address), c.host);
        EXPECT_EQ(GetUrlPath(c.address), c.path);
    }
}

TEST(HttpAddress, UrlIsBuiltFromItsParts) {
    struct Case {
        const char* host;
        const char* path;
        bool secure;
        const char* url;
    };
    // libcurl writes the hexadecimal digits of an escape in lower case.
    for (const Case& c : {
             // A backslash becomes a slash and an empty path becomes "/". The fragment is dropped
             // while the query is kept. Well-formed escapes such as %20 stay as they are, while a
             // bare or malformed '%' becomes %25.
             Case{"imagehost", "/img/a.png", false, "http://imagehost/img/a.png"},
             Case{"host", "\\dir/x", false, "http://host/dir/x"},
             Case{"host", "", true, "https://host/"},
             Case{"host:8080", "/a", false, "http://host:8080/a"},
             Case{"[::1]:8443", "/a", true, "https://[::1]:8443/a"},
             Case{"host", "/a b/\xC3\xBC.png?q=1 2&r=/x?#frag", false, "http://host/a%20b/%c3%bc.png?q=1%202&r=/x?"},
             Case{"host", "/a%20b/100%/%zz", false, "http://host/a%20b/100%25/%25zz"},
             Case{"host", "/<\"x\">{|}^`[]", false, "http://host/%3c%22x%22%3e%7b%7c%7d%5e%60%5b%5d"},
         }) {
        const auto url = http::ComposeUrl(c.host, c.path, c.secure);
        EXPECT_EQ(url.failure, std::nullopt) << c.host << c.path;
        EXPECT_EQ(url.text, c.url);
    }
    // Each of these hosts must fail with kHttpInvalidAddress in particular: an empty host, user
    // info, blanks or control characters, a missing, zero, too large, doubled or non-numeric port,
    // bad brackets, or '?' or '#' in the host.
    for (const char* host : {"", "user@host", "user:pw@host", "ho st", "host\t", "host\x01", "host\x7F", "host:", "host:0",
                             "host:65536", "host:80:80", "host:8o", "[::1", "[]:80", ":80", "host?x", "host#x"}) {
        const auto url = http::ComposeUrl(host, "/x", false);
        ASSERT_TRUE(url.failure) << host;
        EXPECT_EQ(url.failure->code, curl::kHttpInvalidAddress) << host;
    }
}

TEST(HttpClientTest, DownloadsOverHttpAndHttps) {
    httptest::HttpTestServer server("127.0.0.41");
    for (bool secure : {false, true}) {
        EXPECT_EQ(BodyOf(L"127.0.0.41/image.png", secure), ImageBytes());
        // Five redirects are followed.
        EXPECT_EQ(BodyOf(L"127.0.0.41/redirect/5", secure), ImageBytes());
    }
    // What the server was asked for: a backslash as a slash, the rest encoded, no fragment.
    EXPECT_EQ(BodyOf(L"127.0.0.41\\dir\\x.png", false), "/dir/x.png");
    // The fragment "#top" never reaches the server.
    EXPECT_EQ(BodyOf(L"127.0.0.41/a b/\u00fc.png?q=1 2#top", false), "/a%20b/%c3%bc.png?q=1%202");
    EXPECT_EQ(BodyOf(L"127.0.0.41:443/over-tls", true), "/over-tls");
    EXPECT_EQ(BodyOf(L"127.0.0.41", false), "/");
    // The log lines read "PORT PATH", so this shows the secure loop really used port 443.
    EXPECT_THAT(server.Requests(), HasSubstr("443 /image.png\n"));
}

TEST(HttpClientTest, RoutesThatFailNameTheirCause) {
    httptest::HttpTestServer server("127.0.0.42");
    struct Case {
        const wchar_t* address;
        std::uint32_t code;
        const wchar_t* detail;
    };
    for (const Case& c : {
             // Six redirects are one more than the five that the previous test shows are followed.
             Case{L"127.0.0.42/redirect/6", curl::kHttpTooManyRedirects, L"Maximum (5) redirects followed"},
             Case{L"127.0.0.42/loop", curl::kHttpTooManyRedirects, L""},
             Case{L"127.0.0.42/to-file", curl::kHttpProtocolNotAllowed, L"file"},
             Case{L"127.0.0.42/to-ftp", curl::kHttpProtocolNotAllowed, L"ftp"},
             Case{L"127.0.0.42/missing", curl::kHttpStatus, L"HTTP status 404"},
             Case{L"127.0.0.42/huge", curl::kHttpTooLarge, L"more than 16777216 bytes"},
             Case{L"127.0.0.42/announced-huge", curl::kHttpTooLarge, L"more than 16777216 bytes"},
         }) {
        // Each route fails the same way over plain HTTP and over TLS.
        for (bool secure : {false, true}) {
            const Exception e = FailureOf(c.address, secure);
            EXPECT_TRUE(HasCodeText(e, c.code)) << ToNarrow(e.GetMessage());
            // An empty detail, as for /loop, matches any message, so only the code is checked
            // there.
            EXPECT_THAT(e.GetMessage(), HasSubstr(c.detail));
            EXPECT_THAT(e.GetMessage(), EndsWith(L" (47 http)"));
            EXPECT_EQ(e.GetCode(), Exception::kTextCode);
        }
    }
    EXPECT_THAT(server.Requests(), ::testing::Not(HasSubstr("/etc/hostname")));
}

// With these limits, a transfer that stays under 1000 bytes for 2 s, or that runs past 4 s in all,
// ends as timed out.
TEST(HttpClientTest, StalledTransfersEndAtTheLimits) {
    httptest::HttpTestServer server("127.0.0.43");
    http::Limits limits;
    limits.whole = std::chrono::seconds(4);
    limits.lowSpeedBytes = 1000;
    limits.lowSpeedTime = std::chrono::seconds(2);
    http::SetLimitsForTesting(limits);
    for (const wchar_t* address : {L"127.0.0.43/trickle", L"127.0.0.43/silence"}) {
        const Exception e = FailureOf(address, false);
        EXPECT_TRUE(HasCodeText(e, curl::kHttpTimedOut)) << ToNarrow(e.GetMessage());
        EXPECT_THAT(e.GetMessage(), EndsWith(L" (47 http)"));
    }
    // The limits are process-wide, so later tests get the defaults back here. EXPECT failures do
    // not return early, so this line is reached.
    http::SetLimitsForTesting(std::nullopt);
}

// No request is made: a bad address fails before any connection, and the rest at the connection.
TEST(HttpClientTest, FailuresBeforeTheRequestAreConnectFailures) {
    httptest::HttpTestServer server("127.0.0.44");
    struct Case {
        const wchar_t* address;
        bool secure;
        std::uint32_t code;
    };
    for (const Case& c : {
             // An address with user info, a blank in the host or no host at all is rejected before
             // any connection is tried.
             Case{L"user@127.0.0.44/image.png", false, curl::kHttpInvalidAddress},
             Case{L"127.0.0.44 /image.png", false, curl::kHttpInvalidAddress},
             Case{L"/image.png", false, curl::kHttpInvalidAddress},
             Case{L"127.0.0.44:81/image.png", false, curl::kHttpConnectionRefused},
             Case{L"127.0.0.45/image.png", true, curl::kHttpConnectionRefused},
             Case{L"no-such-host.invalid/image.png", false, curl::kHttpHostNotFound},
             Case{L"127.0.0.44:80/image.png", true, curl::kHttpTlsFailed},
         }) {
        const Exception e = FailureOf(c.address, c.secure);
        EXPECT_TRUE(HasCodeText(e, c.code)) << ToNarrow(e.GetMessage());
        EXPECT_THAT(e.GetMessage(), EndsWith(L" (34 http)"));
    }
    EXPECT_EQ(server.Requests(), "");
}

// The count is process-wide: however many clients are made or disconnected, the library is set up
// once.
TEST(HttpClientTest, LibraryIsSetUpOncePerProcess) {
    HttpClient first;
    HttpClient second;
    first.Disconnect();
    EXPECT_EQ(curl::LibraryInitialisations(), 1);
}

TEST(GlobalStream, ReadsTheBlockUntilReleased) {
    GlobalMemory block(std::vector<unsigned char>{'G', 'I', 'F'});
    GlobalStream stream(&block);
    EXPECT_EQ(stream.Get(), std::optional<std::string_view>("GIF"));
    // A second Release is allowed, and afterwards Get gives nullopt instead of the bytes.
    stream.Release();
    stream.Release();
    EXPECT_EQ(stream.Get(), std::nullopt);
    try {
        GlobalStream none(nullptr);
        FAIL() << "made a stream over no block";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), L"Error: CreateStreamOnHGlobal failure (9 istream)");
    }
}

}  // namespace
