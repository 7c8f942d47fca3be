#pragma once
#include <stdexcept>
#include <string>

namespace pagespool {

// Exit codes of the program.
enum ExitCode : int {
    Printed = 0,
    WrongArguments = 1,
    SettingsUnreadable = 2,
    ImageUnreadable = 3,
    UnknownPrinter = 4,
    PrintingFailed = 5,
    TimedOut = 6,
};

// A failure that ends the program with its exit code and its text on the standard error.
class Failure : public std::runtime_error {
public:
    Failure(ExitCode code, const std::string& text) : std::runtime_error(text), code_(code) {}
    ExitCode Code() const { return code_; }

private:
    ExitCode code_;
};

}  // namespace pagespool
