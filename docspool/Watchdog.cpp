#include "Watchdog.h"

#include "TavrelPdf.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace docspool {

namespace {

volatile std::sig_atomic_t currentStage = static_cast<int>(Stage::LoadLibrary);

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
void OnAlarm(int) {
    switch (static_cast<Stage>(currentStage)) {
    case Stage::LoadLibrary:
        WriteAll("Unable to load quick pdf library\n");
        _exit(2);
    case Stage::Analyse:
        WriteAll("Unable to analyse file\n");
        _exit(6);
    case Stage::LoadDocument:
        static_assert(TavrelPdfErrorTimeLimit == 5);
        WriteAll("Unable to load PDF document (5)\n");
        _exit(3);
    case Stage::Print:
        WriteAll("Error printing PDF document\n");
        _exit(4);
    }
    _exit(4);
}

}  // namespace

void StartWatchdog(unsigned seconds) {
    struct sigaction action {};
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(seconds);
}

void EnterStage(Stage stage) {
    currentStage = static_cast<int>(stage);
}

}  // namespace docspool
