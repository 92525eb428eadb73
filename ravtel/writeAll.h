// Writing a whole buffer to a descriptor: the clips being recorded and the
// finished clip moved to another file system.
#pragma once

#include <cerrno>
#include <cstddef>
#include <unistd.h>

// Writes every byte, again after a signal; false with errno set (ENOSPC when
// the file takes nothing more).
inline bool writeAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w == 0) errno = ENOSPC;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}
