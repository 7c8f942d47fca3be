#include "platform/ipc/ObjectFile.h"

#include "common/Exception.h"
#include "common/Strings.h"
#include "platform/fs/FileAccess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <fcntl.h>

namespace platform::ipc {

namespace {

// Opens (or makes, readable and writable for the group) a file of an object's folder.
UniqueFd OpenShared(const std::filesystem::path& path) {
    for (;;) {
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.Valid()) {
            ShareWithGroup(fd.Get(), 0660);
            return fd;
        }
        if (errno != EEXIST) TV_THROW_ERRNO();
        fd.Reset(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (fd.Valid()) return fd;
        if (errno != ENOENT) TV_THROW_ERRNO();
    }
}

// Another member of the group can hold these locks for as long as it likes; the service must not
// hang on it. Real holders keep them for microseconds.
constexpr auto kLockWait = std::chrono::seconds(5);

// Takes the lock (Exclusive or Shared), trying until kLockWait has passed.
void LockOrThrow(int fd, fs::LockMode mode, const std::filesystem::path& path) {
    const fs::LockMode now = mode == fs::LockMode::Shared ? fs::LockMode::SharedNow : fs::LockMode::ExclusiveNow;
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const auto locked = fs::Lock(fd, now);
        if (locked) return;
        if (locked.GetError().code != EWOULDBLOCK) throw Exception(locked.GetError().code, TV_HERE);
        if (std::chrono::steady_clock::now() >= deadline) {
            throw Exception(L"Another process holds the lock on " + ToWide(path.string(), CP_UTF8) + L" for more than " +
                                std::to_wstring(kLockWait.count()) + L" seconds",
                            TV_HERE);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

}  // namespace

ObjectFile::ObjectFile(std::string_view kind, std::wstring_view name, const SetUp& setUp) {
    const ObjectLocation location = LocateObject(kind, name);
    const UniqueFd guard = OpenShared(location.folder / ".guard");
    LockOrThrow(guard.Get(), fs::LockMode::Exclusive, location.folder / ".guard");

    fd_ = OpenShared(location.folder / location.fileName);
    if (const auto alone = fs::Lock(fd_.Get(), fs::LockMode::ExclusiveNow)) {
        createdNew_ = true;
    } else if (alone.GetError().code != EWOULDBLOCK) {
        throw Exception(alone.GetError().code, TV_HERE);
    }
    // Under the guard nobody else holds the exclusive lock, so this never waits; turning our own
    // exclusive lock into a shared one cannot let another opener in either.
    LockOrThrow(fd_.Get(), fs::LockMode::Shared, location.folder / location.fileName);
    setUp(fd_.Get(), createdNew_);
    // The guard's lock ends when `guard` is closed.
}

}  // namespace platform::ipc
