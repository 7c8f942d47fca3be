#include "platform/ipc/ObjectFile.h"

#include "common/Exception.h"
#include "platform/fs/FileAccess.h"

#include <cerrno>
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

void LockOrThrow(int fd, fs::LockMode mode) {
    if (const auto locked = fs::Lock(fd, mode); !locked) throw Exception(locked.GetError().code, TV_HERE);
}

}  // namespace

ObjectFile::ObjectFile(std::string_view kind, std::wstring_view name, const SetUp& setUp) {
    const ObjectLocation location = LocateObject(kind, name);
    const UniqueFd guard = OpenShared(location.folder / ".guard");
    LockOrThrow(guard.Get(), fs::LockMode::Exclusive);

    fd_ = OpenShared(location.folder / location.fileName);
    if (const auto alone = fs::Lock(fd_.Get(), fs::LockMode::ExclusiveNow)) {
        createdNew_ = true;
    } else if (alone.GetError().code != EWOULDBLOCK) {
        throw Exception(alone.GetError().code, TV_HERE);
    }
    // Under the guard nobody else holds the exclusive lock, so this never waits; turning our own
    // exclusive lock into a shared one cannot let another opener in either.
    LockOrThrow(fd_.Get(), fs::LockMode::Shared);
    setUp(fd_.Get(), createdNew_);
    // The guard's lock ends when `guard` is closed.
}

}  // namespace platform::ipc
