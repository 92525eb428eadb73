// Signal catchers, the orderly shutdown and the fatal path.
//
// Asynchronous signals only record what happened; the reader acts on them
// at its next poll point (every key read, and `sig_poll` in long loops), so
// that files are never written from inside a handler.  Faults (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGTRAP) cannot be returned from and take the
// fatal path at once.
#pragma once

#include <csignal>

namespace vonk {

extern volatile sig_atomic_t int_count;
extern bool panic;
extern bool clear_on_stop;

void final_init();
[[noreturn]] void sig_catcher(int sig);
[[noreturn]] void finalize(int status);
void sig_poll();
// only the fatal part of sig_poll: for waits that cannot redraw or stop
void fatal_poll();
bool ending_signal_pending();
// after a foreground child: the catchers the child's run put aside
void final_reinstall_after_child();

extern "C" void int_catcher(int sig);
extern "C" void stop_catcher(int sig);

const char* signal_name(int sig); // "SEGV" for SIGSEGV, "" for 0

} // namespace vonk
