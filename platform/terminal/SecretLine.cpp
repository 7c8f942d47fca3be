#include "platform/terminal/SecretLine.h"

#include "platform/crypto/WipeMemory.h"
#include "platform/fs/DescriptorIo.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::terminal {

namespace {

// Turns the terminal's echo off while it lives, and tells the reader where the unechoed line end
// went when it goes.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (::tcgetattr(fd_, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (!active_) return;
        ::tcsetattr(fd_, TCSAFLUSH, &saved_);
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, "\n", 1);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

}  // namespace

SecretLine::~SecretLine() { crypto::WipeMemory(bytes_.data(), bytes_.size()); }

Result<SecretLine> SecretLine::Read(const char* prompt) {
    SecretLine line;
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    if (terminal) {
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, prompt, std::strlen(prompt));
    }
    {
        const EchoOff quiet(terminal ? STDIN_FILENO : -1);
        for (;;) {
            char c = 0;
            const ssize_t got = ::read(STDIN_FILENO, &c, 1);
            if (got < 0) {
                if (errno == EINTR) continue;
                return fs::LastSystemError();
            }
            if (got == 0 || c == '\n') break;
            if (line.size_ == line.bytes_.size()) {
                return Error{EMSGSIZE, "the line is longer than " + std::to_string(kLimit) + " bytes"};
            }
            line.bytes_[line.size_++] = c;
        }
    }
    // A line typed or pasted with a carriage return before its line end.
    if (line.size_ > 0 && line.bytes_[line.size_ - 1] == '\r') line.bytes_[--line.size_] = '\0';
    return line;
}

}  // namespace platform::terminal
