#pragma once
// Header only: libtavrelpdf and pagespool both write cairo's PDF stream to a descriptor and share
// no library.
#include <cairo.h>
#include <unistd.h>

#include <cerrno>

// A cairo write function; the closure points at the int descriptor to write to.
inline cairo_status_t WriteCairoStreamToFd(void* closure, const unsigned char* data, unsigned int length) {
    const int fd = *static_cast<int*>(closure);
    while (length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
}
