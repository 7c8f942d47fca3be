#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class GlobalMemory;

// Downloads web images for the renderer. The library is set up once per process, by the first
// client, and never released.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The body of http://address or, when secure, https://address; `address` is the address
    // without its scheme, its host possibly with a port. Throws Exception: line 34 when no request
    // could be made (an address that is not valid, name, connection, TLS, certificate), line 47
    // when the request failed (status 400 or more, redirects, size and time limits). `timeLimit`
    // shortens the time the whole download may take.
    std::shared_ptr<GlobalMemory> Get(const std::wstring& address, bool secure,
                                      std::optional<std::chrono::milliseconds> timeLimit = std::nullopt);
    // Each download uses its own connection, closed when Get returns; nothing stays open.
    void Disconnect();
};

// The text before the first "/" or "\"; the whole text when it has neither.
std::wstring GetUrlHost(std::wstring_view address);
// The text from the first "/" or "\" on, that character included; empty when it has neither.
std::wstring GetUrlPath(std::wstring_view address);
