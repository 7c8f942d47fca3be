#pragma once
#include "common/TextPiece.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::process {
class ChildProcess;
}

// Programs are started from an argument vector, never through a shell, so no text inside an
// argument (a quote, a space, a semicolon from a message) can add an argument or a command.

// Splits a parameter text into arguments: arguments are separated by runs of spaces and tabs; a
// double quote starts or ends a quoted run in which spaces and tabs are kept; two double quotes in
// a row inside a quoted run stand for one literal double quote; the quotes themselves are removed.
// Nothing else is special (no backslash escapes, no variables, no wildcards). An empty quoted run
// ("") is an empty argument.
std::vector<std::wstring> SplitCommandLine(std::wstring_view parameters);
// The same over the pieces of an evaluated template, where only the literal pieces are split:
// a value always stays whole inside the argument where it stands, whatever spaces or quotes it
// holds, and a value standing alone is one argument even when it is empty, so that the arguments
// after it keep their places.
std::vector<std::wstring> SplitCommandLine(const TextPieces& pieces);

// One program started by the system: program is a path, or a bare name looked up in PATH.
class StartedProgram {
public:
    // Throws the system-error Exception, of kind Environment, when the program cannot be started.
    // A non-empty `errorFile` (an existing file, emptied first) takes the program's standard error.
    StartedProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                   const std::wstring& errorFile = {});
    // A program still running is left running and reaped when it ends.
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // True when the program ended within `timeout`.
    bool WaitFor(std::chrono::milliseconds timeout);
    // After the end: its exit status, or 128 + the signal's number when a signal ended it.
    std::uint32_t GetExitCode() const;
    // After the end: the signal that ended it, 0 when it exited.
    int GetTermSignal() const;

private:
    std::unique_ptr<platform::process::ChildProcess> child_;
};

constexpr std::chrono::milliseconds kExecuteAndWaitTimeout{30000};

// Runs a program and waits for it. A program still running after `timeout` is left running and
// "Error, timeout calling " + program is thrown (text form); a non-zero exit code is thrown as the
// system-error Exception of that code.
void ExecuteAndWait(const std::wstring& program, const std::vector<std::wstring>& arguments,
                    std::chrono::milliseconds timeout = kExecuteAndWaitTimeout);
// The same with a parameter text, split by SplitCommandLine.
void ExecuteAndWait(const std::wstring& program, std::wstring_view parameters,
                    std::chrono::milliseconds timeout = kExecuteAndWaitTimeout);
