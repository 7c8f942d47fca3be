/*
 * Implements EventObject on a SharedEventState block mapped into every process that uses the
 * event: a checked header, the signalled and reset-mode flags, a futex bell, a robust mutex and a
 * table of waiter slots. Set, Reset and Pulse change the block under StateLock, and Set and Pulse
 * then move the bell and wake every sleeper on it. WaitAny checks each event under its lock,
 * registers a slot in each event it must sleep on, reads their bells, and sleeps in one
 * futex_waitv call until a bell moves, then looks again. Slots carry registration numbers so that
 * an automatic-reset pulse picks the oldest live waiter; Register and such a pulse reclaim slots
 * of dead processes.
 */
#include "platform/ipc/EventObject.h"

#include "base/Exception.h"
#include "base/SystemErrorText.h"
#include "platform/fs/FileAccess.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <ctime>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform::ipc {

namespace {

// Checked with size and version when an existing file is opened; any mismatch is refused with
// EPROTO.
constexpr std::uint32_t kMagic = 0x54564556;  // "TVEV"
constexpr std::uint32_t kLayoutVersion = 1;
// At most this many waiters per event at once, across all processes; when every slot belongs to a
// live process, Register throws EAGAIN.
constexpr std::size_t kWaiterSlots = 64;

}  // namespace

// An all-zero slot is free, so assigning WaiterSlot{} releases one. Pulse sets `pulsed`; WaitAny
// consumes it and frees the slot.
struct WaiterSlot {
    std::uint32_t inUse;
    std::uint32_t pulsed;
    std::int32_t pid;
    std::uint32_t reserved;
    std::uint64_t sequence;  // order of registration, for the automatic pulse
};

// The opener compares only magic, size and version, so a reordering of fields of the same size
// shows only through kLayoutVersion.
struct SharedEventState {
    std::uint32_t magic;
    std::uint32_t layoutVersion;
    std::uint32_t size;
    std::uint32_t manualReset;
    std::uint32_t signalled;
    std::uint32_t bell;  // futex word; changes on every set and pulse
    std::uint64_t nextSequence;
    pthread_mutex_t lock;
    WaiterSlot slots[kWaiterSlots];
};

namespace {

// Holds the state's robust mutex; a holder that died leaves the state as it was. A live holder in
// another process of the group may keep it for as long as it likes: the wait is bounded.
class StateLock {
public:
    // The deadline is kLongestLockWait from now on the monotonic clock. EOWNERDEAD means the lock
    // was taken but its holder died; pthread_mutex_consistent marks it usable again, since a
    // robust mutex unlocked without it becomes unrecoverable.
    explicit StateLock(SharedEventState* state) : state_(state) {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += static_cast<time_t>(fs::kLongestLockWait.count());
        const int result = pthread_mutex_clocklock(&state_->lock, CLOCK_MONOTONIC, &deadline);
        if (result == EOWNERDEAD) {
            pthread_mutex_consistent(&state_->lock);
        } else if (result == ETIMEDOUT) {
            throw Exception(errors::kSharedStateLockHeld, TV_HERE);
        } else if (result != 0) {
            throw Exception(static_cast<std::uint32_t>(result), TV_HERE);
        }
    }
    ~StateLock() { pthread_mutex_unlock(&state_->lock); }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    SharedEventState* state_;
};

// Zeroes the block, makes the mutex process-shared and robust, and stores the magic last with
// release, so an opener that acquire-loads the magic sees the fields before it.
void InitialiseState(SharedEventState* state, bool manualReset) {
    *state = SharedEventState{};
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    const int result = pthread_mutex_init(&state->lock, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (result != 0) throw Exception(static_cast<std::uint32_t>(result), TV_HERE);
    state->manualReset = manualReset ? 1 : 0;
    state->size = sizeof(SharedEventState);
    state->layoutVersion = kLayoutVersion;
    std::atomic_ref<std::uint32_t>(state->magic).store(kMagic, std::memory_order_release);
}

// fd -1 gives an anonymous shared mapping for an unnamed event; otherwise the file is mapped from
// offset 0. Either way the size is sizeof(SharedEventState).
SharedEventState* MapState(int fd) {
    void* memory = ::mmap(nullptr, sizeof(SharedEventState), PROT_READ | PROT_WRITE,
                          fd < 0 ? MAP_SHARED | MAP_ANONYMOUS : MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) TV_THROW_ERRNO();
    return static_cast<SharedEventState*>(memory);
}

// Signal 0 only checks the process; EPERM (alive, another user) counts as alive, and only ESRCH
// means gone.
bool ProcessIsGone(std::int32_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Pairs with the acq_rel fetch_add in Ring.
std::uint32_t LoadBell(SharedEventState* state) {
    return std::atomic_ref<std::uint32_t>(state->bell).load(std::memory_order_acquire);
}

// Registers the calling waiter; throws when the table is full of live waiters.
std::size_t Register(SharedEventState* state) {
    // Runs under StateLock. The first pass looks for a free slot; when none is free, slots of gone
    // processes are cleared and a second pass tries again. Sequence numbers only grow, so a lower
    // one is an older waiter.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (std::size_t i = 0; i < kWaiterSlots; ++i) {
            WaiterSlot& slot = state->slots[i];
            if (slot.inUse) continue;
            slot = WaiterSlot{1, 0, static_cast<std::int32_t>(::getpid()), 0, state->nextSequence++};
            return i;
        }
        // Slots of waiters that were killed while they waited.
        for (WaiterSlot& slot : state->slots)
            if (slot.inUse && ProcessIsGone(slot.pid)) slot = WaiterSlot{};
    }
    throw Exception(static_cast<std::uint32_t>(EAGAIN), TV_HERE);
}

// Same layout as the kernel's struct futex_waitv: expected value, address, flags, reserved.
struct FutexWaitv {
    std::uint64_t val;
    std::uint64_t uaddr;
    std::uint32_t flags;
    std::uint32_t reserved;
};

constexpr std::uint32_t kFutex32 = 2;  // FUTEX2_SIZE_U32, shared between processes

// Sleeps until one of the bells differs from its expected value, a wake-up, or the deadline.
void SleepOnBells(const std::vector<FutexWaitv>& bells, const timespec* deadline) {
    // futex_waitv returns at once with EAGAIN when a bell already differs from its expected value,
    // so a Ring between reading a bell and this call is not lost. Time-outs and signals just
    // return, and the caller looks again.
    const long result = ::syscall(SYS_futex_waitv, bells.data(), bells.size(), 0, deadline, CLOCK_MONOTONIC);
    if (result < 0 && errno != EAGAIN && errno != ETIMEDOUT && errno != EINTR) TV_THROW_ERRNO();
}

}  // namespace

EventObject::EventObject(std::wstring_view name, bool manualReset) {
    file_.emplace("event", name, [&](int fd, bool fresh) { MapAndSetUp(fd, fresh, manualReset); });
    createdNew_ = file_->CreatedNew();
}

// A throwing constructor runs no destructor, so the mapping is released here before the rethrow.
EventObject::EventObject(bool manualReset) {
    state_ = MapState(-1);
    try {
        InitialiseState(state_, manualReset);
    } catch (...) {
        ::munmap(state_, sizeof(SharedEventState));
        throw;
    }
}

void EventObject::MapAndSetUp(int fd, bool fresh, bool manualReset) {
    // Truncating to 0 and back to the size makes every byte read as zero.
    if (fresh) {
        // A fresh object: whatever an earlier generation left in the file is gone.
        if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, sizeof(SharedEventState)) != 0) TV_THROW_ERRNO();
    }
    state_ = MapState(fd);
    try {
        if (fresh) {
            InitialiseState(state_, manualReset);
        } else if (std::atomic_ref<std::uint32_t>(state_->magic).load(std::memory_order_acquire) != kMagic ||
                   state_->size != sizeof(SharedEventState) || state_->layoutVersion != kLayoutVersion) {
            throw Exception(static_cast<std::uint32_t>(EPROTO), TV_HERE);
        }
    } catch (...) {
        ::munmap(state_, sizeof(SharedEventState));
        state_ = nullptr;
        throw;
    }
}

EventObject::~EventObject() {
    if (!state_) return;
    // Only an unnamed event destroys its mutex; a named one's stays in the file for other
    // processes that map it.
    if (!file_) pthread_mutex_destroy(&state_->lock);
    ::munmap(state_, sizeof(SharedEventState));
}

// Only a change matters, so wrapping past 2^32 is harmless. Set and Pulse call it under the lock.
void EventObject::Ring() {
    std::atomic_ref<std::uint32_t>(state_->bell).fetch_add(1, std::memory_order_acq_rel);
}

// The bell moves under the lock and the wake comes after the lock is released. INT_MAX wakes every
// sleeper, in any process, as no private flag is given; each checks again under the lock, and for
// an automatic-reset event only the first clears signalled.
void EventObject::Set() {
    {
        StateLock lock(state_);
        state_->signalled = 1;
        Ring();
    }
    ::syscall(SYS_futex, &state_->bell, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// No ring: no waiter needs to wake for this.
void EventObject::Reset() {
    StateLock lock(state_);
    state_->signalled = 0;
}

// Trace, automatic reset: live slots with sequences 7 (process gone), 9 and 12 give: 7 freed, 9
// marked. Slots already marked are skipped, so two pulses release two waiters. signalled is
// cleared in both modes, so a pulse also undoes an earlier Set.
void EventObject::Pulse() {
    {
        StateLock lock(state_);
        if (state_->manualReset) {
            for (WaiterSlot& slot : state_->slots)
                if (slot.inUse) slot.pulsed = 1;
        } else {
            WaiterSlot* oldest = nullptr;
            for (WaiterSlot& slot : state_->slots) {
                if (!slot.inUse || slot.pulsed) continue;
                if (ProcessIsGone(slot.pid)) {
                    slot = WaiterSlot{};
                    continue;
                }
                if (!oldest || slot.sequence < oldest->sequence) oldest = &slot;
            }
            if (oldest) oldest->pulsed = 1;
        }
        state_->signalled = 0;
        Ring();
    }
    ::syscall(SYS_futex, &state_->bell, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// Counts registered slots not yet pulsed, including slots of gone processes that no pulse has
// skipped yet.
std::size_t EventObject::Waiters() const {
    StateLock lock(state_);
    return static_cast<std::size_t>(
        std::count_if(std::begin(state_->slots), std::end(state_->slots), [](const WaiterSlot& slot) { return slot.inUse && !slot.pulsed; }));
}

std::optional<std::size_t> EventObject::WaitAny(std::span<EventObject* const> events, std::uint32_t timeoutMs) {
    constexpr std::size_t kNotRegistered = SIZE_MAX;
    std::vector<std::size_t> slots(events.size(), kNotRegistered);
    std::vector<FutexWaitv> bells(events.size());

    timespec deadline{};
    // Absolute monotonic deadline with carry: 1500 ms from tv_nsec 700000000 adds 1 s and
    // 1200000000 ns, which carries to +2 s and 200000000 ns.
    if (timeoutMs != kInfinite) {
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000);
        deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1'000'000L;
        if (deadline.tv_nsec >= 1'000'000'000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1'000'000'000L;
        }
    }
    // Frees each slot this call took, each under its own event's lock.
    const auto unregisterAll = [&] {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (slots[i] == kNotRegistered) continue;
            StateLock lock(events[i]->state_);
            events[i]->state_->slots[slots[i]] = WaiterSlot{};
            slots[i] = kNotRegistered;
        }
    };
    const auto pastDeadline = [&] {
        if (timeoutMs == kInfinite) return false;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
    };

    try {
        for (;;) {
            std::optional<std::size_t> found;
            // The scan stops at the first hit, so the lowest position wins. A pulse marked for
            // this waiter is checked before signalled.
            for (std::size_t i = 0; i < events.size() && !found; ++i) {
                SharedEventState* state = events[i]->state_;
                StateLock lock(state);
                const bool pulsed = slots[i] != kNotRegistered && state->slots[slots[i]].pulsed;
                if (pulsed) {
                    state->slots[slots[i]] = WaiterSlot{};
                    slots[i] = kNotRegistered;
                    found = i;
                } else if (state->signalled) {
                    // Taken under the lock, so one Set on an automatic-reset event releases one
                    // waiter.
                    if (!state->manualReset) state->signalled = 0;
                    found = i;
                } else if (timeoutMs != 0) {
                    // A look without a wait is never reached by a pulse: it takes no waiter slot,
                    // which costs a system call for the slot's process identifier.
                    if (slots[i] == kNotRegistered) slots[i] = Register(state);
                    // The bell is read under the lock after registering, so any later Set or Pulse
                    // makes it differ and the sleep returns.
                    bells[i] = FutexWaitv{LoadBell(state), reinterpret_cast<std::uint64_t>(&state->bell), kFutex32, 0};
                }
            }
            if (found) {
                // A pulse that reached this waiter on another event meanwhile is lost with it.
                unregisterAll();
                return found;
            }
            // Checked only after a scan, so an event signalled when time runs out is still
            // returned. Slots stay registered across rounds, so a pulse marked during a sleep is
            // found on the next scan.
            if (timeoutMs == 0 || pastDeadline()) {
                unregisterAll();
                return std::nullopt;
            }
            SleepOnBells(bells, timeoutMs == kInfinite ? nullptr : &deadline);
        }
    } catch (...) {
        // Errors while unregistering are dropped so that the first exception is the one rethrown.
        try {
            unregisterAll();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace platform::ipc
