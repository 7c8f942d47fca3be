#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tvtest {

// A program run as the foreground job of a terminal of its own (a pseudo-terminal), the way a shell
// with job control runs it: its keys send signals (Ctrl-C, Ctrl-Z), and a stop stops it, which a
// session leader between the test and the program reports.
class JobOnTerminal {
public:
    JobOnTerminal(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    ~JobOnTerminal();
    JobOnTerminal(const JobOnTerminal&) = delete;
    JobOnTerminal& operator=(const JobOnTerminal&) = delete;

    // Reads what the program writes to the terminal until the text has come `count` times in all.
    bool WaitForText(const std::string& text, std::chrono::milliseconds limit, std::size_t count = 1);
    // Everything the terminal showed so far.
    const std::string& Shown() const { return shown_; }
    // Keys typed at the terminal.
    void Type(const std::string& keys);
    // Whether the terminal echoes what is typed.
    bool Echoing() const;
    // The next change of the program's state as waitpid reports it (stopped, exited, killed).
    std::optional<int> NextStatus(std::chrono::milliseconds limit);
    void Signal(int number);

private:
    int master_ = -1;
    int reports_ = -1;
    pid_t leader_ = -1;
    pid_t job_ = -1;
    std::string shown_;
};

}  // namespace tvtest
