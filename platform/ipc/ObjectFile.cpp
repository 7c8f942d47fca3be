#include "platform/ipc/ObjectFile.h"

#include "base/Exception.h"
#include "base/Strings.h"
#include "platform/fs/FileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform::ipc {

namespace {

// Opens a file of an object's folder, making it readable and writable for the group when missing.
// A new file is made under a name of its own and linked into place once the group may open it:
// under its final name, a file that root or the service had made but not yet given to the group
// refused the other, opening the same object at the same moment.
UniqueFd OpenShared(const std::filesystem::path& path) {
    for (;;) {
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (fd.Valid()) return fd;
        if (errno != ENOENT) TV_THROW_ERRNO();
        const auto made = NewNameBeside(path);
        fd.Reset(::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.Valid()) TV_THROW_ERRNO();
        int error = 0;
        try {
            ShareWithGroup(fd.Get(), 0660);
            if (::link(made.c_str(), path.c_str()) != 0) error = errno;
        } catch (...) {
            ::unlink(made.c_str());
            throw;
        }
        ::unlink(made.c_str());
        if (error == 0) return fd;
        // Another process made it first: open theirs.
        if (error != EEXIST) throw Exception(error, TV_HERE);
    }
}

// Another member of the group can hold these locks for as long as it likes; the service must not
// hang on it.
void LockOrThrow(int fd, fs::LockMode mode, const std::filesystem::path& path) {
    const auto locked = fs::LockWithin(fd, mode, fs::kLongestLockWait, path);
    if (locked) return;
    if (locked.GetError().code == ETIMEDOUT) throw Exception(ToWide(locked.GetError().text, CP_UTF8), TV_HERE);
    throw Exception(locked.GetError().code, TV_HERE);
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
