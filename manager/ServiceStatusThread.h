#pragma once
#include "common/Event.h"
#include "manager/windows/Thread.h"
#include "manager/windows/WindowPost.h"

#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;

// Keeps a window's display of the service state current: it sleeps until the service announces a
// change, reads the state and hands it to the window, reading it again every second while it is a
// pending one. States travel as queued calls, so the thread never waits for the window and the
// window thread may stop it and wait for it at any time: the stop is heeded in every wait,
// the one-second polling included.
class ServiceStatusThread : public Thread {
public:
    using Receiver = std::function<void(std::uint32_t state)>;

    // How long the thread sleeps without a notification before it reads the state once more: a
    // service that was killed announces nothing. Only a change is handed over then.
    static constexpr std::uint32_t kIdleRequeryMs = 5'000;
    static constexpr std::uint32_t kPendingPollMs = 1'000;

    ServiceStatusThread();
    ~ServiceStatusThread() override;

    // `receiver` runs on the window thread with each state (0: not readable) while `window`
    // exists. Throws the Exception of Thread::Resume.
    void Start(QWidget* window, Receiver receiver);
    // Any thread; the body ends at its next wait, or at once when it is waiting.
    void Stop();

    std::uint32_t Run() override;

private:
    void Send(std::uint32_t state);
    // False when the stop came during the wait.
    bool Sleep(std::uint32_t milliseconds);

    WindowPost window_;
    Receiver receiver_;
    Event stop_{false};
    EventServiceStatusNotification notification_;
    std::atomic<bool> stopping_{false};
    std::uint32_t lastSent_ = 0;
    bool sentAny_ = false;
};
