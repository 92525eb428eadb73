// What the engine fuzzers share: reading a pass's events until it ends.
#pragma once

#include "../libgrab.h"

#include <poll.h>
#include <unistd.h>

namespace kavrel_fuzz {

// Events of the pass until its final one.  A pass that converted nothing
// ends with frame 0, so the end is asked for, not read off the count; a
// pass that fails reports its error and still ends with the final event.
// What never ends is left to the fuzzer's own time limit, which reports
// where it hangs.
inline void await_pass_end() {
    for (;;) {
        pollfd fds[2] = {{libgrab_progress_fd(), POLLIN, 0}, {libgrab_error_fd(), POLLIN, 0}};
        if (poll(fds, 2, -1) <= 0) continue;
        if (fds[1].revents & POLLIN) {
            char byte;
            if (read(libgrab_error_fd(), &byte, 1) != 1) __builtin_trap();
        }
        if (fds[0].revents & POLLIN) {
            static char src[LIBGRAB_TEXT], dest[LIBGRAB_TEXT], conv[LIBGRAB_TEXT];
            if (libgrab_read_progress(src, dest, conv) < 0 || libgrab_run_ended()) return;
        }
    }
}

} // namespace kavrel_fuzz
