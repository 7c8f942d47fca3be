#pragma once
#include <chrono>
#include <functional>
#include <string>

namespace tavrelpdf {

// Runs work that reads untrusted documents in a child process, so that a crash, an endless loop or
// runaway memory in the PDF reader ends the child and never this process.
//
// The child gets a report channel: it writes a status line ("ok ..." or "error CODE") and, while it
// works, one progress byte '.' per finished step. The parent allows `perStep` up to the first and
// between reports and `total` for the whole run; the child is killed when either runs out, and
// when this process dies. The child's processor time and address space are limited too.
struct IsolationLimits {
    std::chrono::milliseconds perStep;
    std::chrono::milliseconds total;
};

struct IsolatedResult {
    enum class End { Finished, TimedOut, Crashed, NotStarted };
    End end = End::NotStarted;
    std::string report;  // what the child wrote, progress bytes removed
};

// The work returns the child's exit code; `report` is the write end of the channel.
IsolatedResult RunIsolated(const std::function<int(int report)>& work, const IsolationLimits& limits);

// Writes all of a text to a descriptor (in the child).
void WriteReport(int fd, const std::string& text);

}  // namespace tavrelpdf
