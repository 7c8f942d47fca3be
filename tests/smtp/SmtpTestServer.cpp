/*
 * Starts the Python SMTP peer for one scenario and address, giving it a temporary directory to
 * write into. The peer leaves a command log and numbered message files there, which Commands and
 * Messages read back.
 */
#include "SmtpTestServer.h"

#include "support/ServiceTestSupport.h"

#include <sstream>

namespace smtptest {

// The header declares dir_ before peer_, so the directory exists before its path is passed to the
// peer, and it outlives the peer on destruction.
SmtpTestServer::SmtpTestServer(const std::string& scenario, const std::string& address)
    : peer_("tests/smtp/smtp_server.py", {scenario, address, dir_.Path().string(), tvtest::PeerSetting("TAVREL_DOVECOT_DIR")}) {}

std::string SmtpTestServer::Commands() const { return servicetest::ReadFile(dir_.Path() / "commands.log"); }

std::vector<Received> SmtpTestServer::Messages() const {
    std::vector<Received> messages;
    // Files are numbered from 1, and the scan stops at the first number with no .from file, so a
    // gap ends the list even if later numbers exist.
    for (int n = 1; std::filesystem::exists(dir_.Path() / (std::to_string(n) + ".from")); ++n) {
        const auto base = dir_.Path() / std::to_string(n);
        Received message;
        message.from = servicetest::ReadFile(base.string() + ".from");
        message.data = servicetest::ReadFile(base.string() + ".eml");
        std::istringstream to(servicetest::ReadFile(base.string() + ".to"));
        // One recipient per line of the .to file. getline drops each newline, and a final newline
        // adds no empty recipient.
        for (std::string line; std::getline(to, line);) message.to.push_back(line);
        messages.push_back(std::move(message));
    }
    return messages;
}

}  // namespace smtptest
