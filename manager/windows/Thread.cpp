/*
 * Runs Run on a std::thread and records its result.
 */
#include "manager/windows/Thread.h"

#include "base/Exception.h"

#include <system_error>

Thread::Thread() = default;

Thread::~Thread() { Join(); }

void Thread::Resume() {
    if (started_) return;
    try {
        // started_ is set only after a successful start, so a failed Resume can be retried.
        thread_ = std::thread(&Thread::ThreadProc, this);
    } catch (const std::system_error& error) {
        throw Exception(static_cast<std::uint32_t>(error.code().value()), 19, L"thread");
    }
    started_ = true;
}

void Thread::Join() {
    // A thread that joins itself would fail, so a Join from inside the body returns at once.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Thread::ThreadProc() {
    // Nothing may leave a thread's body: an exception there would end the program.
    try {
        // The exit code is atomic, so ExitCode may be read from another thread while the body
        // runs.
        exitCode_ = Run();
    } catch (...) {
        exitCode_ = 1;
    }
}
