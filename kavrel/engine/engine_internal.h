// What the engine's modules share: the error path, the progress hooks and
// the worker's interruptible waits.
#pragma once

#include "libgrab.h"

#include <cstdarg>
#include <ctime>
#include <string>

// An error raised on the worker during a run unwinds to the pass that is
// running; the pass makes its closing calls and the run returns.
struct RunAbort {};

// Formats the message into the shared error text and raises it. On the
// worker during a run this does not return (throws RunAbort).
[[gnu::format(printf, 1, 2)]] void libgrab_error(const char* fmt, ...);

// Formats the message and ends the process with status 1 at once, without
// an error event (null pointers, unknown option names).
[[gnu::format(printf, 1, 2)]] [[noreturn]] void libgrab_fatal(const char* fmt, ...);
// The same end for a failure whose line goes to standard error as it is,
// with its own status.
[[noreturn]] void libgrab_fatal_line(int status, const char* line);

// The system call failure shape: "<prefix> error: <strerror> (<what>)".
void libgrab_syserror(int err, const char* what);

const char* libgrab_pfx();

// For tests: calls f on this thread while it holds the channel's lock, as
// the front thread does whenever it takes an event.
void libgrab_inside_channel_lock(void (*f)());

// Progress hooks.
void set_srcprogress(const char* text);
void set_destprogress(const char* text);
void set_convprogress(const char* text);
void libgrab_post_progress();
void libgrab_set_frame(int n);
void libgrab_clear_progress();

// Worker-side helpers used by the run loop.
bool libgrab_try_take_message(int& code, char* name, char* value);
int libgrab_wait_message(char* name, char* value);
void libgrab_release_buffer();
// The time ms milliseconds from now on the clock.
timespec libgrab_deadline(clockid_t clock, long ms);
// Sleeps, waking early to act on an error raised from another thread.
void libgrab_worker_sleep_ms(long ms);
// Acts on an error raised from another thread, if one is pending; when the
// process is ending under a run, unwinds the run.
void libgrab_check_pending();
// Whether a message waits for the worker.
bool libgrab_message_waiting();
// The run loop's look at the message channel, for waits inside a grab
// frame; a quit closes the pass and does not return.
void libgrab_poll_grab();

extern int libgrab_running;
extern int libgrab_always_abort;

void libgrab_cleanup();

// Front-level option handler and run loop.
void libgrab_option(const char* name, char* buf, bool set);
void libgrab_run();
int libgrab_mpeg_frame(int n);
// The private directory the run loop made for the MPEG frame files; the
// hand-off's clean-up removes it.
void mpeg_use_private_dir(const std::string& dir);
void libgrab_mpeg_remove_frame(int n);
