#pragma once
#include <cstdint>
#include <memory>
#include <span>

namespace platform::ipc {
class EventObject;
}

// What a waiter receives as an event's handle, for waits on several events at once.
using EventHandle = platform::ipc::EventObject*;

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
// Wait results: kWaitObject0 + position of the event that ended the wait.
inline constexpr std::uint32_t kWaitObject0 = 0;
inline constexpr std::uint32_t kWaitTimeout = 258;
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;

// Waits for any one of the events; the lowest position wins when several are signalled. Returns
// kWaitObject0 + position, kWaitTimeout, or kWaitFailed with errno set.
std::uint32_t WaitForEvents(std::span<const EventHandle> handles, std::uint32_t timeoutMs);

// A kernel event shared between processes by name, or an unnamed one for this process's threads.
class Event {
public:
    // Creates or opens the named event; when it exists, its reset mode and state stay as they are.
    // Throws the system-error Exception on failure.
    Event(const wchar_t* name, bool manualReset);
    // An unnamed event, non-signalled.
    explicit Event(bool manualReset);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    virtual ~Event();

    void Set();
    void Reset();
    // Releases the threads that wait at this moment (all of them for a manual-reset event, one for
    // an automatic-reset event) and leaves the event non-signalled. With nobody waiting it is lost.
    void Pulse();

    // kWaitObject0, kWaitTimeout or kWaitFailed.
    std::uint32_t Wait(std::uint32_t timeoutMs);
    // A wait of 1 ms; on an automatic-reset event it consumes the signal.
    bool IsSignalled();

    EventHandle GetHandle() const { return handle_.get(); }

private:
    std::unique_ptr<platform::ipc::EventObject> handle_;
};

// Set by the manager after every save of the configuration; reset by the service after loading.
class EventLoadConfig : public Event {
public:
    EventLoadConfig() : Event(L"Global\\com.tavrel.load-config", true) {}
};

// Pulsed by the manager's check-now command.
class EventCheckMail : public Event {
public:
    EventCheckMail() : Event(L"Global\\com.tavrel.check-mail", false) {}
};

// Set by the service's control handler on stop, pause, continue and shutdown.
class EventChangeServiceStatus : public Event {
public:
    EventChangeServiceStatus() : Event(L"Global\\com.tavrel.change-service-status", true) {}
};

// Pulsed by the service at start, after a pause or a resume, and at stop.
class EventServiceStatusNotification : public Event {
public:
    EventServiceStatusNotification() : Event(L"Global\\com.tavrel.service-status-notification", false) {}
};

// Pulsed by the manager's pipe reader at the end of every attempt to read the log pipe.
class EventClientConnect : public Event {
public:
    EventClientConnect() : Event(L"Global\\com.tavrel.client-connect", true) {}
};
