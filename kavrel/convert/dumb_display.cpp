// The plain-line and the quiet status displays.
#include "status_display.h"

#include "libgrab.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// Cleared at the end of standard input, so the loop no longer waits on a
// descriptor that is readable for ever.
bool input_open = true;

// One byte of standard input, or -1 at its end (or on an error).
int read_char() {
    unsigned char c;
    for (;;) {
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        input_open = false;
        return -1;
    }
}

void unbuffered() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
}

void dumb_progress(int event) {
    const char* text;
    if (progress_text(event, text)) std::printf("%s\n", text);
}

void dumb_key() {
    int c = read_char();
    if (c == 'q') {
        // Keys typed after q must not print behind the engine's "done.".
        input_open = false;
        quit_converter();
        return;
    }
    if (c != '\n') return;
    post_control('p');
    std::printf("paused\n");
    // The worker keeps posting events it had under way; they are taken while
    // the pause lasts.  At the end of the input the run goes on.
    int next = wait_for_key_while_paused() ? read_char() : -1;
    if (next == 'q') {
        input_open = false;
        quit_converter();
        return;
    }
    post_control('c');
}

void dumb_finish() {
    std::printf("done.\n");
}

bool dumb_wants_input() {
    return input_open;
}

void quiet_progress(int event) {
    const char* text;
    if (event != 0) progress_text(event, text);
}

void nothing() {}

bool never() {
    return false;
}

} // namespace

const StatusDisplay dumb_display = {dumb_progress, dumb_finish, unbuffered, dumb_key,
                                    dumb_wants_input};
const StatusDisplay quiet_display = {quiet_progress, nothing, unbuffered, nothing, never};
