/*
 * Starts scripted_server.py with the scenario, the address, a log path in a private temporary
 * directory and a peer setting, then reads that log whole on each query.
 */
#include "support/ScriptedServer.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace mailtest {

// dir_ is declared before peer_, so the directory already exists when its path is passed to the
// script.
ScriptedServer::ScriptedServer(const std::string& scenario, const std::string& address)
    : peer_("tests/mail/scripted_server.py",
            {scenario, address, (dir_.Path() / "received.log").string(), tvtest::PeerSetting("TAVREL_DOVECOT_DIR")}) {}

std::string ScriptedServer::Received() const {
    std::ifstream in(dir_.Path() / "received.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ScriptedServer::WaitForReceived(const std::string& text, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The log is reread every 5 ms; a log not yet written reads as empty.
    while (Received().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace mailtest
