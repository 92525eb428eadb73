// Writing a whole text to a descriptor, for the files the agents replace.
#pragma once

#include <cerrno>
#include <string>
#include <unistd.h>

// Writes every byte (again after a signal); false on an error or a full
// file system, with errno saying why.
inline bool z2WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}
