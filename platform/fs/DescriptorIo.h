#pragma once
// Reads and writes on an open descriptor that go on after interruptions and partial transfers.
// Header only, so that the programs beside the service (docspool, libtavrelpdf, pagespool) use the
// same loop without linking the service's libraries. A failure is the errno value with its text.
#include "base/Result.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::fs {

// The failure for the errno value of the call that just failed; a full or unwritable disk is the
// environment's (FileFailureKind).
inline Error LastSystemError() {
    const int code = errno;
    return Error{static_cast<std::uint32_t>(code), std::strerror(code), FileFailureKind(code)};
}

namespace detail {

// Calls `step(done)`, which moves bytes from offset `done` on and returns what read or write
// returns, until `size` bytes have moved, a step moves nothing (the end of the file) or fails with
// anything but EINTR. The number of bytes moved.
template <class Step>
Result<std::size_t> Repeat(std::size_t size, Step step) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t moved = step(done);
        if (moved < 0) {
            if (errno == EINTR) continue;
            return LastSystemError();
        }
        if (moved == 0) break;
        done += static_cast<std::size_t>(moved);
    }
    return done;
}

inline Result<void> Whole(const Result<std::size_t>& moved, std::size_t size) {
    if (!moved) return moved.GetError();
    if (*moved < size) return Error{EIO, std::strerror(EIO)};  // a write that takes nothing
    return {};
}

}  // namespace detail

// Writes all bytes at the descriptor's position.
inline Result<void> WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    return detail::Whole(detail::Repeat(size, [&](std::size_t done) { return ::write(fd, bytes + done, size - done); }),
                         size);
}

// Writes all bytes at `offset`.
inline Result<void> WriteAllAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
    const auto* bytes = static_cast<const char*>(data);
    return detail::Whole(detail::Repeat(size,
                                        [&](std::size_t done) {
                                            return ::pwrite(fd, bytes + done, size - done,
                                                            static_cast<off_t>(offset + done));
                                        }),
                         size);
}

// Reads until `size` bytes or the end of the file; the number of bytes read.
inline Result<std::size_t> ReadFull(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    return detail::Repeat(size, [&](std::size_t done) { return ::read(fd, bytes + done, size - done); });
}

// The same from `offset`.
inline Result<std::size_t> ReadFullAt(int fd, void* data, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(data);
    return detail::Repeat(size, [&](std::size_t done) {
        return ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    });
}

}  // namespace platform::fs
