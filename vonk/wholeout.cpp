// Standard output through write_all (see wholeout.h).
#include "wholeout.h"

#include <cstdio>
#include <unistd.h>

#include "write_all.h"

namespace vonk {

namespace {

ssize_t write_whole(void*, const char* data, size_t length) {
    return write_all(STDOUT_FILENO, data, length) ? static_cast<ssize_t>(length) : -1;
}

} // namespace

void keep_output_whole() {
    static bool done = false;
    if (done) return;
    done = true;
    cookie_io_functions_t io{};
    io.write = write_whole;
    FILE* whole = fopencookie(nullptr, "w", io);
    if (!whole) return; // the usual stream stays: output as before
    fflush(stdout);
    setvbuf(whole, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    // The C library lets a program point stdout at another stream.
    stdout = whole;
}

} // namespace vonk
