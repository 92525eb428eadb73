// The reference text of write_all, the loop that writes a whole buffer to a
// descriptor.  The programs share no code, so each has its own copy in a
// write_all.h of its own; every copy holds the lines from BEGIN to END
// exactly as here, and the write_all_copies test compares them.  A program
// that needs more (vonk's poll for ending signals) adds a variant of its
// own beside the copy, with a comment saying why.
#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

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
