/*
 * Starts a helper program as a separate process whose standard input and output are pipes held by
 * this object, so a test can write to it, read its answers line by line with a time-out, and
 * collect its exit code. The constructor spawns the child with the pipe ends duplicated onto
 * descriptors 0 and 1. The destructor closes the input, kills and reaps a child not yet waited
 * for, then closes the output. ReadLine keeps bytes read past a line end for the next call, and
 * Wait stores the result, so later calls return it again.
 */
#pragma once
// A helper program of the tests run as a real separate process, talking over its standard input
// and output. Shared by the ipc, log and secrets tests.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tvtest {

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
        int in[2], out[2];
        // All four ends are close-on-exec; dup2 onto 0 and 1 clears that flag on the copies, so
        // the child keeps only its standard input and output.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        // posix_spawn takes non-const char pointers, so argv points into local copies that live
        // until the call returns; argv[0] is the program path.
        std::string name = program;
        argv.push_back(name.data());
        std::vector<std::string> copies = arguments;
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // The child's ends were closed just above, so that the child's exit shows as end of file
        // to ReadLine, and CloseInput shows as end of file to the child.
        stdin_ = in[1];
        stdout_ = out[0];
        if (error != 0) {
            pid_ = -1;
            throw std::runtime_error("cannot start " + program);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        // Closing the input first lets a child reading standard input finish; it is still killed
        // and reaped so no zombie stays.
        CloseInput();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (stdout_ >= 0) ::close(stdout_);
    }

    // The next line of the child's output, without its line end; nothing at the time-out or at
    // the end of its output.
    std::optional<std::string> ReadLine(int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // A buffered line is returned before any poll, so several lines that arrived in one
            // read come out one per call.
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            // The remaining time is recomputed on each pass; with a time-out of 0 the deadline has
            // already passed, so only lines already buffered are returned.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd entry{stdout_, POLLIN, 0};
            // A poll that timed out or was interrupted loops back to the deadline check.
            if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            const ssize_t got = ::read(stdout_, chunk, sizeof(chunk));
            // Zero bytes means the child's output ended; an unfinished last line left in buffer_
            // is never returned.
            if (got <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // Writes to the child's standard input.
    void Write(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            // write may take only part of the text, so the loop continues from where it stopped.
            const ssize_t written = ::write(stdin_, text.data() + done, text.size() - done);
            if (written <= 0) throw std::runtime_error("cannot write to the child");
            done += static_cast<std::size_t>(written);
        }
    }

    void CloseInput() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
    }

    // Kill does not reap the child; Wait must follow to collect its status.
    void Kill(int signal = SIGKILL) { ::kill(pid_, signal); }

    // The exit code, or 128 + signal.
    int Wait() {
        // A child already reaped gives the stored code again.
        if (pid_ <= 0) return exit_;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        // For example, a child ended by SIGKILL (9) gives 137.
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    int exit_ = -1;
    std::string buffer_;
};

}  // namespace tvtest
