// kavrelconvert: converts recorded frame sequences from the command line,
// showing the engine's progress in a curses, plain or quiet display.  Every
// end of the process goes through the engine.
#include "libgrab.h"
#include "parse_args.h"
#include "status_display.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace {

void report_exit_error() {
    status_display->finish();
    std::fprintf(stderr, "%s\n", engine_error_text);
}

// The engine ends the process, from its worker, after the run's final event,
// on an error and on quit; this thread only takes events and keys.
[[noreturn]] void main_loop() {
    for (;;) {
        int progress = libgrab_progress_fd();
        if (progress < 0 || converter_done()) {
            // The engine is closing down and ending the process.
            for (;;)
                pause();
        }
        bool keys = status_display->wants_input();
        pollfd fds[2] = {{progress, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, keys ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            std::perror("poll");
            continue;
        }
        if (fds[0].revents & POLLIN) status_display->progress(1);
        if (fds[0].revents & (POLLNVAL | POLLERR))
            for (;;)
                pause();
        if (keys && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) status_display->key();
    }
}

} // namespace

int main(int argc, char** argv) {
    std::snprintf(engine_prefix, LIBGRAB_TEXT, "%s", argv[0]);
    std::atexit(report_exit_error);
    libgrab_init();
    libgrab_configure("input_file_fmt", "pmm");
    parse_args(argc, argv);
    status_display->init();
    status_display->progress(0);
    libgrab_control('s');
    main_loop();
}
