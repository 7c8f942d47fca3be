#pragma once
#include "support/PythonPeer.h"
#include "support/TestEnvironment.h"

#include <string>

namespace httptest {

// tests/http/http_server.py on its own loopback address, on 80 and 443 (each test uses another
// address, so tests may run side by side). Stopped with the object.
class HttpTestServer {
public:
    explicit HttpTestServer(const std::string& address);

    // Every request the server was given, one a line: "PORT PATH".
    std::string Requests() const;

private:
    tvtest::TempDir dir_;
    tvtest::PythonPeer peer_;
};

}  // namespace httptest
