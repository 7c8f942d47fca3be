/*
 * Runs a worker loop that waits on a stop event and a service-change notification, reads the state
 * through ServiceControl::ReadState and posts it to the window as a queued call. Start stores the
 * window and the receiver before Resume launches the body. Stop only raises the flag and signals
 * the event. The destructor stops and then joins, so Run never touches members that are already
 * gone.
 */
#include "manager/ServiceStatusThread.h"

#include "manager/ServiceControl.h"
#include "platform/service/ServiceStatus.h"

#include <array>

ServiceStatusThread::ServiceStatusThread() = default;

ServiceStatusThread::~ServiceStatusThread() {
    Stop();
    Join();
}

void ServiceStatusThread::Start(QWidget* window, Receiver receiver) {
    window_ = WindowPost(window);
    receiver_ = std::move(receiver);
    Resume();
}

void ServiceStatusThread::Stop() {
    stopping_ = true;
    stop_.Set();
}

void ServiceStatusThread::Send(std::uint32_t state) {
    lastSent_ = state;
    sentAny_ = true;
    window_.Post([receiver = receiver_, state](QWidget*) { receiver(state); });
}

bool ServiceStatusThread::Sleep(std::uint32_t milliseconds) {
    if (stopping_) return false;
    // True only when the whole wait timed out and no stop came meanwhile; the flag is read again
    // in case the stop landed as the timeout ran out.
    return stop_.Wait(milliseconds) == kWaitTimeout && !stopping_;
}

std::uint32_t ServiceStatusThread::Run() {
    // The stop event first: it wins when both are signalled.
    const std::array<EventHandle, 2> events = {stop_.GetHandle(), notification_.GetHandle()};
    while (!stopping_) {
        const std::uint32_t woken = WaitForEvents(events, kIdleRequeryMs);
        // A signalled stop event (index 0 of the array) or a failed wait ends the body; any result
        // other than the timeout means the notification fired.
        if (stopping_ || woken == kWaitObject0 || woken == kWaitFailed) return 0;
        if (woken == kWaitTimeout) {
            const std::uint32_t state = ServiceControl::ReadState();
            // On an idle timeout only a changed state is posted, except the first read, which is
            // always posted so the window starts with a state.
            if (!sentAny_ || state != lastSent_) Send(state);
            continue;
        }
        // After a notification the state is posted at once, then polled every kPendingPollMs while
        // it is pending, and the settled state is posted too, so the window sees a pending state
        // and then the one it led to.
        std::uint32_t state = ServiceControl::ReadState();
        Send(state);
        while (platform::service::IsPending(state)) {
            if (!Sleep(kPendingPollMs)) return 0;
            state = ServiceControl::ReadState();
        }
        Send(state);
    }
    return 0;
}
