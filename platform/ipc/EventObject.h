#pragma once
#include "platform/ipc/ObjectFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform::ipc {

struct SharedEventState;

// An event whose state lives in memory shared between processes: a small mapped file per named
// event under the IPC root, an anonymous shared mapping for an unnamed one. Its state changes
// under a robust process-shared mutex in that memory; every change rings a futex "bell" word that
// waiters in any process sleep on (futex_waitv sleeps on the bells of several events at once).
//
// A pulse releases only the waiters registered at that moment: each waiter puts a slot into the
// event's table while it sleeps, and a pulse marks every slot (manual reset) or the oldest one
// (automatic reset). With no slot the pulse is lost.
class EventObject {
public:
    EventObject(std::wstring_view name, bool manualReset);  // named: created or opened
    explicit EventObject(bool manualReset);                 // unnamed, for this process
    EventObject(const EventObject&) = delete;
    EventObject& operator=(const EventObject&) = delete;
    ~EventObject();

    void Set();
    void Reset();
    void Pulse();

    bool CreatedNew() const { return createdNew_; }

    // The waiters that a pulse would reach at this moment, in any process (one killed while it
    // waited counts until a pulse skips it). Lets a test pulse once its waiters really wait.
    std::size_t Waiters() const;

    static constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

    // Waits until one of the events is signalled (or pulsed while waiting) and returns its
    // position; the lowest position wins when several are. An automatic-reset event that is
    // returned is reset. Returns nothing when the time-out (in ms; kInfinite: none) ran out.
    // Throws the system-error Exception when the wait itself fails.
    static std::optional<std::size_t> WaitAny(std::span<EventObject* const> events, std::uint32_t timeoutMs);

private:
    void MapAndSetUp(int fd, bool fresh, bool manualReset);
    void Ring();

    std::optional<ObjectFile> file_;
    SharedEventState* state_ = nullptr;
    bool createdNew_ = true;
};

}  // namespace platform::ipc
