// Byte-exact line reading (see zPelReadLine.h).
#include "zPelReadLine.h"

#include <cstdlib>
#include <memory>

bool zPelReadLine(FILE* f, QByteArray& line) {
    line.clear();
    if (!f) return false;
    char* raw = nullptr;
    size_t capacity = 0;
    const ssize_t n = getline(&raw, &capacity, f);
    // Taken over only after the call, because getline may allocate or move the buffer, and it must
    // be freed even when nothing was read.
    const std::unique_ptr<char, decltype(&std::free)> buffer(raw, &std::free);
    if (n <= 0) return false;
    line = QByteArray(buffer.get(), int(n));
    return true;
}
