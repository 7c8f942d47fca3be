/*
 * Wraps platform::ipc::EventObject in Event, turning its exceptions into the numeric wait results
 * and silent no-ops that the header declares.
 */
#include "common/Event.h"

#include "base/Exception.h"
#include "platform/ipc/EventObject.h"

#include <cerrno>

std::uint32_t WaitForEvents(std::span<const EventHandle> handles, std::uint32_t timeoutMs) {
    try {
        const auto result = platform::ipc::EventObject::WaitAny(handles, timeoutMs);
        // WaitAny yields the signalled position, or nothing on timeout; for example, position 2
        // gives kWaitObject0 + 2, which is 2.
        return result ? kWaitObject0 + static_cast<std::uint32_t>(*result) : kWaitTimeout;
    } catch (const Exception& e) {
        // The Exception's code is put in errno, so a caller that gets kWaitFailed can read the
        // cause.
        errno = static_cast<int>(e.GetCode());
        return kWaitFailed;
    }
}

Event::Event(const wchar_t* name, bool manualReset)
    : handle_(std::make_unique<platform::ipc::EventObject>(name, manualReset)) {}

Event::Event(bool manualReset) : handle_(std::make_unique<platform::ipc::EventObject>(manualReset)) {}

Event::~Event() = default;

void Event::Set() {
    try {
        handle_->Set();
    } catch (const Exception&) {
        // Results of set, reset and pulse are not examined.
    }
}

void Event::Reset() {
    try {
        handle_->Reset();
    } catch (const Exception&) {
    }
}

void Event::Pulse() {
    try {
        handle_->Pulse();
    } catch (const Exception&) {
    }
}

std::uint32_t Event::Wait(std::uint32_t timeoutMs) {
    // A one-handle span lets a single wait share WaitForEvents and its failure handling.
    const EventHandle handle = handle_.get();
    return WaitForEvents(std::span<const EventHandle>(&handle, 1), timeoutMs);
}

// Only kWaitObject0 counts as signalled; a timeout and a failure both give false.
bool Event::IsSignalled() { return Wait(1) == kWaitObject0; }
