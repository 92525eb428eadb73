// Writing a whole buffer to a descriptor: the files the agents replace, the
// pipes and sockets to child programs, the debug log.
#pragma once

#include <cerrno>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// Writes every byte (again after a signal); false on an error or a full
// file system, with errno saying why. With `sendFlags` (MSG_NOSIGNAL for a
// peer that may be gone) the bytes go through send().
inline bool z2WriteAll(int fd, const void* data, std::size_t length, int sendFlags = -1) {
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t n = sendFlags < 0 ? write(fd, p, length) : send(fd, p, length, sendFlags);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

inline bool z2WriteAll(int fd, const std::string& text) {
    return z2WriteAll(fd, text.data(), text.size());
}
