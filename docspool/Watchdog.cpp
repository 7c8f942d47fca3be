/*
 * Ends a stuck run from an alarm signal. EnterStage records the current stage in an atomic, and
 * DescribeRun prepares each stage's full failure line ahead of time. The handler writes that line,
 * or a fixed text when none was prepared, with a raw write, then leaves through _exit with the
 * stage's exit code. StartWatchdog arms the alarm.
 */
#include "Watchdog.h"

#include "FailureLines.h"
#include "TavrelPdf.h"
#include "platform/process/Alarm.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace docspool {

namespace {

// Lock-free atomics: read by the alarm handler.
std::atomic<int> currentStage{static_cast<int>(Stage::LoadLibrary)};
// A lock-free atomic is needed for the signal handler to read it safely.
static_assert(std::atomic<int>::is_always_lock_free);

// The full line of each stage, made before the run starts and only read afterwards: the handler may
// not build text. Published by `described`.
std::array<std::string, 4> stageLines;
// Set only after all four lines are stored, so a handler that sees true finds them complete.
std::atomic<bool> described{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Loops because write may take fewer bytes than asked; it gives up on an error or a zero result
// rather than spinning.
void WriteAll(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(STDOUT_FILENO, text, left);
        if (n <= 0) {
            return;
        }
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// Only async-signal-safe calls here.
void EndRun() {
    const auto stage = static_cast<Stage>(currentStage.load());
    const bool named = described.load();
    const auto line = [&](const char* fixed) {
        return named ? stageLines[static_cast<std::size_t>(stage)].c_str() : fixed;
    };
    // The exit codes match ExitCode: 2 for the library, 6 for the analysis, 3 for loading the
    // document and 4 for printing.
    switch (stage) {
    case Stage::LoadLibrary:
        WriteAll(line("Unable to load quick pdf library\n"));
        _exit(2);
    case Stage::Analyse:
        WriteAll(line("Unable to analyse file\n"));
        _exit(6);
    case Stage::LoadDocument:
        static_assert(TavrelPdfErrorTimeLimit == 5);
        WriteAll(line("Unable to load PDF document (5)\n"));
        _exit(3);
    case Stage::Print:
        WriteAll(line("Error printing PDF document\n"));
        _exit(4);
    }
    // A stage value outside the four ends with the printing code.
    _exit(4);
}

void OnAlarm(int) {
    EndRun();
}

}  // namespace

void StartWatchdog(unsigned seconds) {
    platform::process::ArmAlarm(seconds, OnAlarm);
}

void DescribeRun(const std::string& file, const std::string& printer) {
    // A second call keeps the first lines, so published strings are never rewritten while the
    // handler may read them.
    if (described.load()) {
        return;
    }
    constexpr const char* slow = "it took too long";
    stageLines[static_cast<std::size_t>(Stage::LoadLibrary)] = LibraryFailure(slow);
    stageLines[static_cast<std::size_t>(Stage::Analyse)] = AnalyseFailure(file, slow);
    stageLines[static_cast<std::size_t>(Stage::LoadDocument)] =
        LoadFailure(TavrelPdfErrorTimeLimit, file, ReasonFor(TavrelPdfErrorTimeLimit));
    stageLines[static_cast<std::size_t>(Stage::Print)] =
        PrintFailure(file, printer, "the print server did not take the job in time");
    described = true;
}

void EnterStage(Stage stage) {
    currentStage = static_cast<int>(stage);
}

}  // namespace docspool
