#pragma once
#include <memory>
#include <string>

namespace platform::ipc {
class NamedMutex;
}

// A named mutex for single-instance tests and the trace switch. It exists while any process holds
// a handle to it; a process that ends, also by a kill, lets go of its handle.
class Mutex {
public:
    explicit Mutex(std::wstring name);
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    virtual ~Mutex();

    // Creates the mutex, owned by the caller, and returns true; returns false when it existed
    // already (this object then holds a handle to it without owning it). Throws the system-error
    // Exception on failure.
    bool Create();
    // Closes the handle if one is held; a second call does nothing.
    void Close();

private:
    std::wstring name_;
    std::unique_ptr<platform::ipc::NamedMutex> handle_;
};

// Held by the manager while its network trace command is on.
class MutexTrace : public Mutex {
public:
    MutexTrace() : Mutex(L"Global\\com.tavrel.trace-mutex") {}
};
