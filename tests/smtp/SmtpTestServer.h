#pragma once
#include "support/PythonPeer.h"
#include "support/TestEnvironment.h"

#include <string>
#include <vector>

namespace smtptest {

// A message as the server received it.
struct Received {
    std::string from;               // envelope sender
    std::vector<std::string> to;    // envelope recipients
    std::string data;               // the message text, dots unstuffed
};

// tests/smtp/smtp_server.py playing one scenario on its own loopback address on the standard ports
// (each test uses another address, so tests may run side by side). Stopped with the object.
class SmtpTestServer {
public:
    SmtpTestServer(const std::string& scenario, const std::string& address);

    // Every command the server was given, one a line: "PORT clear|tls COMMAND ARGUMENT".
    std::string Commands() const;
    std::vector<Received> Messages() const;

private:
    tvtest::TempDir dir_;
    tvtest::PythonPeer peer_;
};

}  // namespace smtptest
