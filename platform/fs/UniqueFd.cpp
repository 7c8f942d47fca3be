/*
 * Moves and resets the one descriptor a UniqueFd owns, closing the old one only when valid;
 * Release leaves -1 behind.
 */
#include "platform/fs/UniqueFd.h"

#include <unistd.h>

namespace platform::fs {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
}

int UniqueFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

}  // namespace platform::fs
