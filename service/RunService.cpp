#include "common/Event.h"
#include "common/Exception.h"
#include "common/Log.h"
#include "service/ServiceProgram.h"

#include <array>
#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds until the deadline, rounded up so that the wait never ends before it.
std::uint32_t MillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<std::uint32_t>(left);
}

}  // namespace

void ServiceProgram::RunService() {
    namespace svc = platform::service;
    Log& log = Log::Instance();
    log.SendMsg(L"Starting");

    const auto work = options_.makeWork();
    work->ImportLegacyPrintedList();
    work->LoadConfig();

    EventServiceStatusNotification notification;
    notification.Pulse();

    EventLoadConfig loadConfig;
    EventCheckMail checkMail;
    EventChangeServiceStatus changeStatus;
    EventClientConnect clientConnect;
    // The position is the precedence when several are signalled.
    const std::array<EventHandle, 4> events = {loadConfig.GetHandle(), checkMail.GetHandle(),
                                               changeStatus.GetHandle(), clientConnect.GetHandle()};

    // A pause or continue that came before the event existed set an event that vanished with the
    // handler's handle; answer it in the first pass.
    if (changeRequested_) changeStatus.Set();

    // The tick keeps its own deadline, so that a stream of events cannot put it off. While paused
    // there is no tick; after the pause a full tick length starts again.
    Clock::time_point deadline = Clock::now() + options_.tick;
    bool wasPaused = false;

    while (!stop_) {
        bool ticked = false;
        try {
            std::uint32_t timeout = kInfinite;
            if (paused_) {
                wasPaused = true;
            } else {
                if (wasPaused) {
                    deadline = Clock::now() + options_.tick;
                    wasPaused = false;
                }
                timeout = MillisecondsUntil(deadline);
            }

            const std::uint32_t result = WaitForEvents(events, timeout);
            switch (result) {
            case kWaitTimeout:
                if (Clock::now() < deadline) break;  // woken early: nothing is due yet
                ticked = true;
                deadline = Clock::now() + options_.tick;
                // The deferred files go first, also when the trace test then fails.
                work->DeleteDeferredFiles();
                work->Tick(IsTraceWanted());
                break;
            case kWaitObject0 + 0:
                // Reset before loading: a save made during the load sets the event again and is
                // loaded in the next pass, and a failed load does not repeat without end.
                loadConfig.Reset();
                log.SendMsg(L"Updating configuration");
                work->LoadConfig();
                break;
            case kWaitObject0 + 1:
                work->CheckNow(IsTraceWanted());
                break;
            case kWaitObject0 + 2: {
                // Reset before reading the flags: a control that comes while this one is answered
                // sets the event again instead of being lost with a later reset.
                changeStatus.Reset();
                changeRequested_ = false;
                if (paused_) {
                    SetStatus(svc::kPaused);
                    log.SendMsg(L"Service paused");
                    notification.Pulse();
                } else if (!stop_) {
                    SetStatus(svc::kRunning);
                    log.SendMsg(L"Service resumed");
                    notification.Pulse();
                }
                break;
            }
            case kWaitObject0 + 3:
                log.ConnectClient();
                break;
            default:
                throw Exception(static_cast<std::uint32_t>(errno), 265, L"service");
            }
        } catch (const Exception& error) {
            log.SendMsg(error.GetMessage());
        } catch (...) {
            log.SendMsg(L"Unknown exception in Run");
        }
        // A tick that outlasted its own length is followed by a full one, not at once by another.
        if (ticked && deadline <= Clock::now()) deadline = Clock::now() + options_.tick;
    }

    log.SendMsg(L"Stopping");
    notification.Pulse();
}
