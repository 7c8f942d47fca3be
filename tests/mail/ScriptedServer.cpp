/*
 * Runs tests/mail/scripted_server.py as a child python3 process, passing it the scenario, the
 * address, a log path inside the object's temporary directory and a peer setting. The constructor
 * blocks until the child prints its first line, and it records a test failure rather than throwing
 * when that line is not "ready". The destructor ends the child with SIGTERM and reaps it. Received
 * rereads the log file on each call, and WaitForReceived polls it every 5 ms until the text
 * appears or the limit passes.
 */
#include "ScriptedServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mailtest {

ScriptedServer::ScriptedServer(const std::string& scenario, const std::string& address) {
    const std::string script = tvtest::SourcePath("tests/mail/scripted_server.py").string();
    const std::string log = (dir_.Path() / "received.log").string();
    const std::string caDir = tvtest::PeerSetting("TAVREL_DOVECOT_DIR");
    // The child's standard output goes into this pipe so that the parent can read the start-up
    // line.
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    // If fork fails, pid_ is -1: the parent reads end of file at once, reports the failure, and
    // the destructor skips the kill.
    pid_ = ::fork();
    // In the child, stdout becomes the pipe's write end and both original ends are closed;
    // _exit(127) is reached only if execl fails.
    if (pid_ == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execl("/usr/bin/python3", "python3", script.c_str(), scenario.c_str(), address.c_str(), log.c_str(),
                caDir.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string ready;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') ready += c;
    ::close(out[0]);
    if (ready != "ready") ADD_FAILURE() << "scripted server " << scenario << " did not start";
}

ScriptedServer::~ScriptedServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string ScriptedServer::Received() const {
    // Returns an empty string while the log does not exist yet.
    std::ifstream in(dir_.Path() / "received.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ScriptedServer::WaitForReceived(const std::string& text, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Received().find(text) == std::string::npos) {
        // The deadline is checked only after a search, so text that is already present returns
        // true even with a zero limit.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace mailtest
