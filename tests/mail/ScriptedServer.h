#pragma once
#include <chrono>
#include <string>
#include <sys/types.h>

#include "support/TestEnvironment.h"

namespace mailtest {

// tests/mail/scripted_server.py running one scenario on its own loopback address (each test uses
// another address, so tests may run side by side on the standard ports). Stopped with the object.
class ScriptedServer {
public:
    ScriptedServer(const std::string& scenario, const std::string& address);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // Every line the server received, and its connection notes, one per line.
    std::string Received() const;
    // Waits until the received lines hold the text: the request is then out, and its sender waits.
    bool WaitForReceived(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

private:
    tvtest::TempDir dir_;
    pid_t pid_ = -1;
};

}  // namespace mailtest
