// Writing a whole buffer to a descriptor: the settings files, local copies of
// downloads and the data connection of an upload.
#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/socket.h>
#include <unistd.h>

// Writes every byte, again after a signal; false on an error with errno set.
// With `flags` (MSG_NOSIGNAL for a data connection) the bytes go through send().
inline bool WriteAll(int fd, const char* p, std::size_t n, int flags = -1) {
    while (n > 0) {
        ssize_t w = flags < 0 ? write(fd, p, n) : send(fd, p, n, flags);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= std::size_t(w);
    }
    return true;
}
