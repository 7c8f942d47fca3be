#pragma once
#include "platform/ipc/IpcRoot.h"

#include <functional>
#include <string_view>

namespace platform::ipc {

// One handle on a named object, backed by a file in the object's folder. Every handle holds a
// shared flock on the file for its whole life, so the kernel knows which objects still have
// handles, also after a holder was killed. The handle that finds no other holder has created the
// object afresh. Opening is serialised by an exclusive lock on the folder's ".guard" file, so the
// test for other holders and the set-up of a fresh object are one step.
class ObjectFile {
public:
    // Runs `setUp` with the open file while no other handle can be opened; `createdNew` tells
    // whether this handle is the only one. Throws the system-error Exception on failure.
    using SetUp = std::function<void(int fd, bool createdNew)>;
    ObjectFile(std::string_view kind, std::wstring_view name, const SetUp& setUp);

    ObjectFile(ObjectFile&&) noexcept = default;
    ObjectFile& operator=(ObjectFile&&) noexcept = default;

    bool CreatedNew() const { return createdNew_; }
    int Descriptor() const { return fd_.Get(); }

private:
    UniqueFd fd_;
    bool createdNew_ = false;
};

}  // namespace platform::ipc
