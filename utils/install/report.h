// Diagnostics of install: the program name, the message and, after a failed
// system call, the system's text for the error number.
#pragma once

#include <cstdarg>
#include <libintl.h>

#define _(text) gettext(text)

namespace install {

// argv[0] as invoked; set once at start.
extern const char* program_name;

// Writes "program: message[: strerror(errnum)]\n" to standard error;
// errnum 0 leaves the system text out.
void report(int errnum, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The same with the arguments as a list (for the program's own fatal end).
void vreport(int errnum, const char* format, va_list args);

} // namespace install
