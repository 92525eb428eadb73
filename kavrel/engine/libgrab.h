// The engine's front-end interface: the six operations kavrelgrab and
// kavrelconvert call, and the shared texts and pipes they read directly.
#pragma once

#include <cstddef>

constexpr std::size_t LIBGRAB_TEXT = 4096;

struct engine_progress_t {
    char srcprogress[LIBGRAB_TEXT - 1];
    char destprogress[LIBGRAB_TEXT - 1];
    char convprogress[LIBGRAB_TEXT - 1];
    int frame;
};

extern char engine_error_text[LIBGRAB_TEXT];
extern char engine_prefix[LIBGRAB_TEXT];
extern engine_progress_t engine_progress;

// Read ends of the two event pipes (-1 before libgrab_init).
int libgrab_progress_fd();
int libgrab_error_fd();

void libgrab_init();
void libgrab_configure(const char* name, const char* value);
void libgrab_inquire(const char* name, char* answer);
void libgrab_control(char code);
// Posts a control code as libgrab_control does, but while the message buffer
// is taken keeps taking progress events through take_event (which reads them
// with libgrab_read_progress): the worker may hold the buffer until a pending
// event is acknowledged, and a plain wait would then never end.
void libgrab_control_serving(char code, void (*take_event)());
int libgrab_read_progress(char* src, char* dest, char* conv);
// Whether the event libgrab_read_progress read last was a run's final one;
// a run that ends before its first frame negates a count of 0.
bool libgrab_run_ended();
void libgrab_raise_error();

// Replaces the shared error text under the engine's error lock; front ends
// use it to write the empty text before a quit.
void libgrab_set_error_text(const char* text);
// Copies the shared error text under the same lock into a buffer of
// LIBGRAB_TEXT bytes; a front end showing it reads it only this way.
void libgrab_get_error_text(char* text);
