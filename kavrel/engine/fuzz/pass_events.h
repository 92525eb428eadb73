// What the engine fuzzers share: reading a pass's events until it ends.
#pragma once

#include "../libgrab.h"

#include <poll.h>
#include <unistd.h>

namespace kavrel_fuzz {

// Events of the pass until its final one (a pass that converted nothing
// ends with frame 0, so the end is asked for, not read off the count); after an
// error the pass ends where it stands and its last events follow, read until
// the engine is quiet (the engine waits until each one is read).
inline void await_pass_end() {
    bool failed = false;
    for (;;) {
        pollfd fds[2] = {{libgrab_progress_fd(), POLLIN, 0}, {libgrab_error_fd(), POLLIN, 0}};
        if (poll(fds, 2, failed ? 100 : 5000) <= 0) {
            if (failed) return;
            __builtin_trap(); // a pass that never ends
        }
        if (fds[1].revents & POLLIN) {
            char byte;
            if (read(libgrab_error_fd(), &byte, 1) != 1) __builtin_trap();
            failed = true;
        }
        if (fds[0].revents & POLLIN) {
            static char src[LIBGRAB_TEXT], dest[LIBGRAB_TEXT], conv[LIBGRAB_TEXT];
            if (libgrab_read_progress(src, dest, conv) < 0 || libgrab_run_ended()) return;
        }
    }
}

} // namespace kavrel_fuzz
