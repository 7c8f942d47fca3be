#include "platform/ipc/ObjectFile.h"

#include "common/Exception.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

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

void Lock(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) TV_THROW_ERRNO();
    }
}

}  // namespace

ObjectFile::ObjectFile(std::string_view kind, std::wstring_view name, const SetUp& setUp) {
    const ObjectLocation location = LocateObject(kind, name);
    const UniqueFd guard = OpenShared(location.folder / ".guard");
    Lock(guard.Get(), LOCK_EX);

    fd_ = OpenShared(location.folder / location.fileName);
    if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0) {
        createdNew_ = true;
    } else if (errno != EWOULDBLOCK) {
        TV_THROW_ERRNO();
    }
    // Under the guard nobody else holds the exclusive lock, so this never waits; turning our own
    // exclusive lock into a shared one cannot let another opener in either.
    Lock(fd_.Get(), LOCK_SH);
    setUp(fd_.Get(), createdNew_);
    // The guard's lock ends when `guard` is closed.
}

}  // namespace platform::ipc
