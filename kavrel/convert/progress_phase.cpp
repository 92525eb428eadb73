// The pass phase shared by the curses and dumb displays, quitting, and the
// pause wait that keeps acknowledging progress events.
#include "status_display.h"

#include "libgrab.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

// Decides what the displays show for each progress event and keeps the state of the run's end.
// progress_text moves from grab to convert at the first event whose three texts are all empty,
// then answers with conv instead of dest. A failed read or an ended run sets run_over, which
// converter_done reports. Control codes leave through post_control, whose callback runs progress
// of the chosen display, so that code can be entered again before post_control returns.
const StatusDisplay* status_display = &curses_display;

namespace {

enum class phase { grab, convert };
phase current = phase::grab;
bool quitting = false;
bool run_over = false;

char src[LIBGRAB_TEXT], dest[LIBGRAB_TEXT], conv[LIBGRAB_TEXT];

} // namespace

bool progress_text(int event, const char*& text) {
    if (event == 0) {
        current = phase::grab;
        return false;
    }
    int frame = libgrab_read_progress(src, dest, conv);
    if (frame < 0 || libgrab_run_ended()) {
        run_over = true;
        return false;
    }
    bool any = src[0] != '\0' || dest[0] != '\0' || conv[0] != '\0';
    if (current == phase::grab) {
        if (!any) {
            current = phase::convert;
            return false;
        }
        text = dest;
        return true;
    }
    if (!any) return false;
    text = conv;
    return true;
}

bool converter_done() {
    return run_over;
}

void post_control(char code) {
    libgrab_control_serving(code, [] { status_display->progress(1); });
}

void quit_converter() {
    if (quitting) return;
    // Set before q is posted, because post_control can run the display's progress function; a
    // second quit arriving from there returns at once.
    quitting = true;
    post_control('q');
    libgrab_set_error_text("");
    libgrab_raise_error();
}

bool wait_for_key_while_paused() {
    for (;;) {
        int progress = libgrab_progress_fd();
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {progress, POLLIN, 0}};
        int n = poll(fds, progress >= 0 ? 2 : 1, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (progress >= 0 && (fds[1].revents & POLLIN)) status_display->progress(1);
        if (fds[0].revents & POLLIN) return true;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    }
}
