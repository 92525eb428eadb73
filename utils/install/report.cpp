// Diagnostics of install in the system's error-report form.
#include "report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace install {

const char* program_name = "install";

void vreport(int errnum, const char* format, va_list args) {
    // Copy reports go to standard output; keep the two streams in order.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: ", program_name);
    std::vfprintf(stderr, format, args);
    if (errnum != 0) std::fprintf(stderr, ": %s", std::strerror(errnum));
    std::fputc('\n', stderr);
}

void report(int errnum, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(errnum, format, args);
    va_end(args);
}

} // namespace install
