#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

// Owns one worker thread whose body is Run. The thread starts only at Resume, once the object is
// complete; the destructor waits for it. A derived class makes its body return (stop event,
// cancel) and calls Join in its own destructor, before its members go. Workers reach windows only
// through WindowPost.
class Thread {
public:
    Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    virtual ~Thread();

    // The thread's body; its result is the thread's exit code.
    virtual std::uint32_t Run() = 0;

    // Starts the body; later calls do nothing. Throws the system-error Exception (source thread,
    // line 19) when no thread can be started.
    void Resume();
    // Waits for the body to end. A thread that was never started is not waited for.
    void Join();
    bool Started() const { return started_; }
    // The body's result; 1 when it ended with an exception.
    std::uint32_t ExitCode() const { return exitCode_; }

private:
    void ThreadProc();

    std::thread thread_;
    bool started_ = false;
    std::atomic<std::uint32_t> exitCode_{0};
};
