/*
 * Wraps open, read, write, truncate, unlink and flock into whole-file operations whose failures
 * come from LastSystemError and errno. Reads loop through ReadFull until the end of the file or a
 * byte limit. Writers open with O_NOFOLLOW and, where a FIFO could stall them, O_NONBLOCK, then
 * check the file type on the descriptor. OverwriteFile and RewriteFile share OpenForOverwrite and
 * WriteOver, which write from offset 0 and then cut the file. LockWithin retries the non-blocking
 * form of Lock until a deadline.
 */
#include "platform/fs/FileAccess.h"

#include "platform/fs/DescriptorIo.h"
#include "platform/fs/FileStatus.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

namespace platform::fs {
namespace {

// The buffer size used when the file's size is unknown or zero, and the least each further read
// grows the buffer by.
constexpr std::size_t kFirstBlock = 64 * 1024;

}  // namespace

Result<UniqueFd> OpenForReading(const std::filesystem::path& path, Links links) {
    // Refuse adds O_NOFOLLOW, so a symbolic link as the last component fails the open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0)));
    if (!fd) return LastSystemError();
    return fd;
}

Result<UniqueFd> OpenRegularFile(const std::filesystem::path& path) {
    // Opened without waiting: opening a FIFO waits for a writer, and a device or terminal may do
    // anything; neither is let past the type check.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return LastSystemError();
    const auto status = StatusOf(fd.Get());
    if (!status) return status.GetError();
    if (status->isFolder) return Error{EISDIR, std::strerror(EISDIR)};
    if (!status->isRegular) return Error{EINVAL, std::strerror(EINVAL)};
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    // With the type confirmed, blocking mode is restored so that later reads wait for data as
    // usual.
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return LastSystemError();
    return fd;
}

Result<UniqueFd> CreateOrTruncate(const std::filesystem::path& path, std::uint32_t permissions) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions));
    if (!fd) return LastSystemError();
    return fd;
}

Result<std::size_t> ReadSome(int fd, void* buffer, std::size_t size) {
    for (;;) {
        // One read only: a short count is returned as it is, and only EINTR is retried.
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return LastSystemError();
    }
}

Result<std::string> ReadToEnd(int fd, std::size_t limit) {
    // The size the file has now is the first guess; a file that grows meanwhile is read on.
    std::size_t guess = kFirstBlock;
    if (const auto status = StatusOf(fd); status && !status->isFolder && status->size > 0) {
        guess = static_cast<std::size_t>(std::min<std::uint64_t>(status->size, limit));
    }
    std::string bytes;
    std::size_t done = 0;
    for (;;) {
        // One byte beyond what is wanted tells a file at the limit from a longer one.
        const std::size_t want = std::max(guess, done + kFirstBlock);
        // Without this kNoLimit check, limit + 1 would wrap to 0.
        bytes.resize(limit == kNoLimit ? want : std::min(want, limit + 1));
        const auto got = ReadFull(fd, bytes.data() + done, bytes.size() - done);
        if (!got) return got.GetError();
        done += *got;
        if (done > limit) return Error{EFBIG, std::strerror(EFBIG)};
        // A short read means the end was reached. A full buffer may hide more, so the buffer
        // doubles: a 200000-byte file fills exactly, and then one more read returns 0.
        if (done < bytes.size()) break;
        guess = done * 2;
    }
    bytes.resize(done);
    return bytes;
}

Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t limit, Links links) {
    const auto fd = OpenForReading(path, links);
    if (!fd) return fd.GetError();
    return ReadToEnd(fd->Get(), limit);
}

Result<void> AppendToFile(const std::filesystem::path& path, std::string_view bytes, std::uint32_t permissions) {
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, permissions));
    if (!fd) return LastSystemError();
    return WriteAll(fd.Get(), bytes.data(), bytes.size());
}

namespace {

// Where the file's last whole line ends: after its last line end, or 0 when it has none.
Result<std::uint64_t> EndOfLastLine(int fd, std::uint64_t size) {
    // Scans backward in 4 KiB blocks: for a 5000-byte file, first bytes 904 to 4999, then 0 to
    // 903.
    char block[4096];
    for (std::uint64_t end = size; end > 0;) {
        const std::uint64_t start = end > sizeof block ? end - sizeof block : 0;
        const auto got = ::pread(fd, block, static_cast<std::size_t>(end - start), static_cast<off_t>(start));
        if (got < 0) return LastSystemError();
        if (got == 0) break;
        for (auto i = static_cast<std::uint64_t>(got); i > 0; --i) {
            // The offset just after the newline, which is the length of the file's whole lines.
            if (block[i - 1] == '\n') return start + i;
        }
        end = start;
    }
    return std::uint64_t{0};
}

}  // namespace

Result<void> AppendLine(const std::filesystem::path& path, std::string_view line, std::uint32_t permissions) {
    // Non-blocking, so that a FIFO put in the file's place cannot hold the caller.
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, permissions));
    if (!fd) return LastSystemError();
    const auto status = StatusOf(fd.Get());
    if (!status) return status.GetError();
    if (!status->isRegular) return Error{EINVAL, std::strerror(EINVAL)};
    if (status->size > 0) {
        // Starts as a line end, so a pread that finds nothing counts as a complete last line.
        char last = '\n';
        if (::pread(fd.Get(), &last, 1, static_cast<off_t>(status->size - 1)) < 0) return LastSystemError();
        if (last != '\n') {
            const auto end = EndOfLastLine(fd.Get(), status->size);
            if (!end) return end.GetError();
            // Example: "a\nb" ends in 'b', EndOfLastLine returns 2, and the file is cut to "a\n".
            // O_APPEND still puts the next write at the new end.
            if (::ftruncate(fd.Get(), static_cast<off_t>(*end)) != 0) return LastSystemError();
        }
    }
    // The line and its line end are joined so that they go out in one write call.
    std::string bytes(line);
    bytes += '\n';
    return WriteAll(fd.Get(), bytes.data(), bytes.size());
}

Result<void> SyncFile(const std::filesystem::path& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd) return errno == ENOENT ? Result<void>{} : LastSystemError();
    // fdatasync flushes the data and the metadata needed to read it back, not every timestamp.
    if (::fdatasync(fd.Get()) != 0) return LastSystemError();
    return {};
}

namespace {

// The regular file to write over, made with `permissions` (whatever the umask) when missing.
Result<UniqueFd> OpenForOverwrite(const std::filesystem::path& path, std::uint32_t permissions, int access,
                                  FileStatus& status) {
    // Non-blocking, so that a FIFO put in the file's place cannot hold the caller.
    const int flags = access | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // The first open has no O_CREAT, so an existing file's permissions are left alone.
    UniqueFd fd(::open(path.c_str(), flags));
    if (!fd && errno == ENOENT) {
        // O_EXCL fails rather than reuse a file that appeared after the first open. fchmod then
        // sets the exact permissions, since open's mode is reduced by the umask.
        fd = UniqueFd(::open(path.c_str(), flags | O_CREAT | O_EXCL, permissions));
        if (fd && ::fchmod(fd.Get(), permissions) != 0) return LastSystemError();
    }
    if (!fd) return LastSystemError();
    const auto found = StatusOf(fd.Get());
    if (!found) return found.GetError();
    if (!found->isRegular) return Error{EINVAL, std::strerror(EINVAL)};
    status = *found;
    return fd;
}

Result<void> WriteOver(int fd, const FileStatus& status, std::string_view bytes) {
    if (auto written = WriteAllAt(fd, bytes.data(), bytes.size(), 0); !written) return written;
    // Writes first, then cuts. Old 10 bytes and new 4: bytes 0 to 3 are written, then the file is
    // truncated to 4. A file no longer than the new bytes needs no cut.
    if (status.size > bytes.size() && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        return LastSystemError();
    }
    return {};
}

}  // namespace

Result<void> OverwriteFile(const std::filesystem::path& path, std::string_view bytes, std::uint32_t permissions) {
    FileStatus status;
    const auto fd = OpenForOverwrite(path, permissions, O_WRONLY, status);
    if (!fd) return fd.GetError();
    return WriteOver(fd->Get(), status, bytes);
}

Result<void> RewriteFile(const std::filesystem::path& path, std::size_t limit, std::uint32_t permissions,
                         const std::function<std::string(std::string_view)>& change) {
    FileStatus status;
    const auto fd = OpenForOverwrite(path, permissions, O_RDWR, status);
    if (!fd) return fd.GetError();
    std::string old;
    // A file over the limit is not read, so change receives empty text, but the file is still
    // written over.
    if (status.size <= limit) {
        old.resize(static_cast<std::size_t>(status.size));
        // The descriptor is new, so this reads from offset 0; if the file shrank meanwhile, only
        // the bytes read are kept.
        const auto got = ReadFull(fd->Get(), old.data(), old.size());
        if (!got) return got.GetError();
        old.resize(*got);
    }
    return WriteOver(fd->Get(), status, change(old));
}

Result<void> RemoveFile(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return LastSystemError();
    return {};
}

Result<void> RemoveEmptyFolder(const std::filesystem::path& path) {
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT) return LastSystemError();
    return {};
}

Result<UniqueFd> OpenLockFile(const std::filesystem::path& path, std::uint32_t permissions) {
    // Read access is enough for flock, and there is no O_TRUNC, so the content is never touched.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, permissions));
    if (!fd) return LastSystemError();
    return fd;
}

Result<void> Lock(int fd, LockMode mode) {
    // The last branch covers ExclusiveNow. The Now modes add LOCK_NB, so a held lock fails with
    // EWOULDBLOCK instead of waiting.
    const int operation = mode == LockMode::Shared      ? LOCK_SH
                          : mode == LockMode::Exclusive ? LOCK_EX
                          : mode == LockMode::SharedNow ? LOCK_SH | LOCK_NB
                                                        : LOCK_EX | LOCK_NB;
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) return LastSystemError();
    }
    return {};
}

Result<void> LockWithin(int fd, LockMode mode, std::chrono::seconds limit, const std::filesystem::path& path) {
    // Each try returns at once; the loop below does the waiting.
    const LockMode now = mode == LockMode::Shared || mode == LockMode::SharedNow ? LockMode::SharedNow
                                                                                 : LockMode::ExclusiveNow;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        auto locked = Lock(fd, now);
        if (locked || locked.GetError().code != EWOULDBLOCK) return locked;
        // The deadline is checked after a failed try, so even a zero limit tries once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return Error{static_cast<std::uint32_t>(ETIMEDOUT),
                         "Another process holds the lock on " + path.string() + " for more than " +
                             std::to_string(limit.count()) + " seconds",
                         FailureKind::Environment};
        }
        std::this_thread::sleep_for(pause);
        // Pauses grow 1, 2, 4, 8, 16, 32 ms and then stay at 50 ms.
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

}  // namespace platform::fs
