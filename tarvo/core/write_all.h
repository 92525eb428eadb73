// Writing a whole buffer to a descriptor: local files, the log, and the
// control and data connections.
// The loop is the same text in every program (tests/write_all/write_all.h
// is the reference; the write_all_copies test compares the copies).
#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace tarvo {

// BEGIN write_all
// Writes every byte, again after a signal; false on an error with errno
// saying why (ENOSPC when nothing more is taken).  With send_flags
// (MSG_NOSIGNAL: a closed peer is an error, not a signal) the bytes go
// through send(), and through write() when the descriptor is no socket.
inline bool write_all(int fd, const void* data, std::size_t length, int send_flags = -1) {
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t n = send_flags < 0 ? ::write(fd, p, length) : ::send(fd, p, length, send_flags);
        if (n < 0 && errno == ENOTSOCK && send_flags >= 0) n = ::write(fd, p, length);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}
// END write_all

} // namespace tarvo
