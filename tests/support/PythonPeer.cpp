/*
 * Runs a Python script from the source tree with python3 and blocks until the script prints its
 * first line or closes its standard output. Only that first line is read, and the pipe is closed
 * afterwards; the destructor sends SIGTERM and reaps the script.
 */
#include "support/PythonPeer.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tvtest {

PythonPeer::PythonPeer(const std::string& script, const std::vector<std::string>& arguments) {
    const std::string path = SourcePath(script).string();
    // The pointers point into path and the caller's arguments, which outlive the execv in the
    // child.
    std::vector<const char*> argv{"python3", path.c_str()};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execv("/usr/bin/python3", const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string ready;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') ready += c;
    ::close(out[0]);
    // A missing "ready" is a non-fatal test failure: the object is still built and its destructor
    // still stops the script.
    if (ready != "ready") ADD_FAILURE() << script << " did not start";
}

PythonPeer::~PythonPeer() {
    // pid_ stays -1 when fork failed, and kill with -1 would signal every process the test may
    // signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

}  // namespace tvtest
