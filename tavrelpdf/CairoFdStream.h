#pragma once
// Header only: libtavrelpdf and pagespool both write cairo's PDF stream to a descriptor and share
// no library.
#include "platform/fs/DescriptorIo.h"

#include <cairo.h>

#include <cstdint>

// The closure of WriteCairoStreamToFd for a descriptor: the descriptor's number itself.
inline void* CairoFdClosure(int fd) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)); }

// A cairo write function that writes to the descriptor of its closure (CairoFdClosure).
inline cairo_status_t WriteCairoStreamToFd(void* closure, const unsigned char* data, unsigned int length) {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(closure));
    return platform::fs::WriteAll(fd, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}
