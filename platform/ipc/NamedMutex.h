#pragma once
#include "platform/ipc/ObjectFile.h"

#include <optional>
#include <string_view>

namespace platform::ipc {

// A named mutex as the single-instance and trace tests use it: it exists while any handle to it
// is open, in any process; a process that dies lets go of its handle.
class NamedMutex {
public:
    // Opens the mutex, creating it when no handle to it exists. Throws on failure.
    explicit NamedMutex(std::wstring_view name);

    // True when no other handle existed, so this one created the mutex and owns it.
    bool CreatedNew() const { return file_.CreatedNew(); }

private:
    ObjectFile file_;
};

}  // namespace platform::ipc
