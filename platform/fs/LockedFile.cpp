/*
 * Opens a file and takes an exclusive lock on it without waiting. It then checks by device and
 * inode that the path still names the locked file, and opens again when a replacement was renamed
 * in. The other methods act on the held descriptor by offset. RefreshStatus, also run after
 * Truncate, keeps the cached status current.
 */
#include "platform/fs/LockedFile.h"

#include "platform/fs/DescriptorIo.h"
#include "platform/fs/FileAccess.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::fs {
namespace {

// Opens that only find replacements renamed over the path in between, again and again, give up.
constexpr int kMaxAttempts = 21;

}  // namespace

Result<LockedFile> LockedFile::Open(const std::filesystem::path& path, Access access, std::uint32_t permissions) {
    int flags = O_CLOEXEC | O_CREAT;
    switch (access) {
        case Access::Read: flags |= O_RDONLY; break;
        case Access::Write: flags |= O_WRONLY; break;
        case Access::ReadWrite: flags |= O_RDWR; break;
    }
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        UniqueFd fd(::open(path.c_str(), flags, permissions));
        if (!fd) return LastSystemError();
        // A lock held elsewhere reports EWOULDBLOCK, which becomes EBUSY so callers see one code
        // for a busy file.
        if (auto locked = Lock(fd.Get(), LockMode::ExclusiveNow); !locked) {
            if (locked.GetError().code == EWOULDBLOCK) return Error{EBUSY, std::strerror(EBUSY)};
            return locked.GetError();
        }
        const auto held = StatusOf(fd.Get());
        if (!held) return held.GetError();
        // When the path now names another file, or none, the lock is on a stale file. Its
        // descriptor is closed as fd leaves scope and the path is opened again.
        if (const auto named = StatusOf(path); named && named->IsSameFile(*held)) {
            return LockedFile(std::move(fd), *held);
        }
    }
    // All attempts found a replaced file; this is reported as busy too.
    return Error{EBUSY, std::strerror(EBUSY)};
}

Result<void> LockedFile::RefreshStatus() {
    const auto status = StatusOf(fd_.Get());
    if (!status) return status.GetError();
    status_ = *status;
    return {};
}

Result<std::size_t> LockedFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    return ReadFullAt(fd_.Get(), buffer, count, offset);
}

Result<void> LockedFile::WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) {
    return WriteAllAt(fd_.Get(), buffer, count, offset);
}

Result<void> LockedFile::Truncate(std::uint64_t size) {
    if (::ftruncate(fd_.Get(), static_cast<off_t>(size)) != 0) return LastSystemError();
    return RefreshStatus();
}

Result<void> LockedFile::Flush() {
    if (::fsync(fd_.Get()) != 0) return LastSystemError();
    return {};
}

}  // namespace platform::fs
