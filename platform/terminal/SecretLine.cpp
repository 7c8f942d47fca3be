#include "platform/terminal/SecretLine.h"

#include "platform/crypto/WipeMemory.h"
#include "platform/fs/DescriptorIo.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace platform::terminal {

namespace {

// The signals that end or stop a program at its terminal's keys or from outside. Each would leave
// the terminal without echo if it took effect while the line is read.
constexpr std::array kInterruptions = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};

volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void NoteSignal(int number) { caughtSignal = number; }

// While it lives: the terminal's echo is off, and the interruptions above are held back except
// while the reader waits for input, where they end the wait instead of the program. When it goes
// the terminal, the handlers and the signal mask are as before, and the reader is told where the
// unechoed line end went.
class QuietTerminal {
public:
    explicit QuietTerminal(int fd) : fd_(fd) {
        caughtSignal = 0;
        sigset_t interruptions;
        sigemptyset(&interruptions);
        for (const int number : kInterruptions) sigaddset(&interruptions, number);
        ::sigprocmask(SIG_BLOCK, &interruptions, &savedMask_);
        waitMask_ = savedMask_;
        for (std::size_t i = 0; i < kInterruptions.size(); ++i) {
            struct sigaction note {};
            note.sa_handler = NoteSignal;
            note.sa_mask = interruptions;
            ::sigaction(kInterruptions[i], nullptr, &savedActions_[i]);
            // An interruption the caller ignores stays ignored.
            if (savedActions_[i].sa_handler == SIG_IGN) continue;
            ::sigaction(kInterruptions[i], &note, nullptr);
            sigdelset(&waitMask_, kInterruptions[i]);
        }
        if (::tcgetattr(fd_, &savedTerminal_) != 0) return;
        termios quiet = savedTerminal_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        echoOff_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~QuietTerminal() {
        if (echoOff_) {
            ::tcsetattr(fd_, TCSAFLUSH, &savedTerminal_);
            [[maybe_unused]] const auto written = ::write(STDERR_FILENO, "\n", 1);
        }
        for (std::size_t i = 0; i < kInterruptions.size(); ++i) ::sigaction(kInterruptions[i], &savedActions_[i], nullptr);
        ::sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

    // Waits until input can be read: 0, or the interruption that came first, or -1 with errno.
    int WaitForInput() const {
        for (;;) {
            pollfd entry{fd_, POLLIN, 0};
            // The mask lets the interruptions in only here, so none comes between a look at the
            // flag and the wait.
            if (::ppoll(&entry, 1, nullptr, &waitMask_) >= 0) return 0;
            if (errno != EINTR) return -1;
            if (caughtSignal != 0) return caughtSignal;
        }
    }

private:
    int fd_;
    termios savedTerminal_{};
    bool echoOff_ = false;
    sigset_t savedMask_{};
    sigset_t waitMask_{};
    std::array<struct sigaction, kInterruptions.size()> savedActions_{};
};

}  // namespace

SecretLine::~SecretLine() { crypto::WipeMemory(bytes_.data(), bytes_.size()); }

Result<SecretLine> SecretLine::Read(const char* prompt) {
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    for (;;) {
        SecretLine line;
        int interruption = 0;
        // Reads the line into `line`; false when an interruption ended the wait first.
        const auto readLine = [&line](auto waitForInput) -> Result<bool> {
            for (;;) {
                if (const int waited = waitForInput(); waited != 0) {
                    if (waited < 0) return fs::LastSystemError();
                    return false;
                }
                char c = 0;
                const ssize_t got = ::read(STDIN_FILENO, &c, 1);
                if (got < 0) {
                    if (errno == EINTR) continue;
                    return fs::LastSystemError();
                }
                if (got == 0 && line.size_ == 0) {
                    // Nothing at all (Ctrl-D at the prompt, an empty file) is no line, not an empty one.
                    return Error{ENODATA, "the input ended before a line"};
                }
                if (got == 0 || c == '\n') return true;
                if (line.size_ == line.bytes_.size()) {
                    return Error{EMSGSIZE, "the line is longer than " + std::to_string(kLimit) + " bytes"};
                }
                line.bytes_[line.size_++] = c;
            }
        };
        if (!terminal) {
            const auto read = readLine([] { return 0; });
            if (!read) return read.GetError();
        } else {
            const QuietTerminal quiet(STDIN_FILENO);
            [[maybe_unused]] const auto written = ::write(STDERR_FILENO, prompt, std::strlen(prompt));
            const auto read = readLine([&quiet] { return quiet.WaitForInput(); });
            if (!read) return read.GetError();
            if (!*read) interruption = caughtSignal;
        }
        if (interruption == 0) {
            // A line typed or pasted with a carriage return before its line end.
            if (line.size_ > 0 && line.bytes_[line.size_ - 1] == '\r') line.bytes_[--line.size_] = '\0';
            return line;
        }
        // The terminal is as it was: the interruption now does what it would have done. A program
        // stopped (Ctrl-Z) and continued asks again, the terminal quiet again.
        ::raise(interruption);
    }
}

}  // namespace platform::terminal
