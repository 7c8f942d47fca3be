#pragma once
#include <chrono>
#include <string>

#include "support/PythonPeer.h"
#include "support/TestEnvironment.h"

namespace mailtest {

// tests/mail/scripted_server.py running one scenario on its own loopback address (each test uses
// another address, so tests may run side by side on the standard ports). Stopped with the object.
class ScriptedServer {
public:
    ScriptedServer(const std::string& scenario, const std::string& address);

    // Every line the server received, and its connection notes, one per line.
    std::string Received() const;
    // Waits until the received lines hold the text: the request is then out, and its sender waits.
    bool WaitForReceived(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

private:
    tvtest::TempDir dir_;
    tvtest::PythonPeer peer_;
};

}  // namespace mailtest
