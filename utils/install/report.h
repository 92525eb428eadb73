// Diagnostics of install: the program name, the message and, after a failed
// system call, the system's text for the error number.
#pragma once

#include <libintl.h>

#define _(text) gettext(text)

namespace install {

// argv[0] as invoked; set once at start.
extern const char* program_name;

// Writes "program: message[: strerror(errnum)]\n" to standard error;
// errnum 0 leaves the system text out.
void report(int errnum, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Like report, then ends the program with the given status.
[[noreturn]] void fatal(int status, int errnum, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace install
