// libFuzzer target: the input as a recorded PGM or PPM frame (the first byte
// picks which), converted by a whole pass of the engine: the PNM reader
// reads its header words and raster, errors end the pass with an event.
#include "../libgrab.h"
#include "scratch_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// Events of the pass until its final one (a negative frame count); after an
// error the pass ends where it stands and its last events follow, read until
// the engine is quiet (the engine waits until each one is read).
void await_pass_end() {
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
            if (libgrab_read_progress(src, dest, conv) < 0) return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zarntest::ScratchDir dir("kavrel-fuzz");
    static bool ready = [] {
        // Names the engine makes relative to the working directory stay
        // inside the fuzzer's own directory.
        if (chdir(dir.path().c_str()) != 0) __builtin_trap();
        std::snprintf(engine_prefix, sizeof engine_prefix, "%s", "fuzz");
        libgrab_init();
        libgrab_configure("always_abort", "0");
        libgrab_configure("width", "64");
        libgrab_configure("height", "48");
        libgrab_configure("conv_file_fmt", "raw24");
        libgrab_configure("convname", (dir / "out%d.raw").c_str());
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const char* format = data[0] & 1 ? "ppm" : "pgm";
    std::string name = dir / (std::string("in0.") + format);
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    } else {
        return 0;
    }
    libgrab_configure("input_file_fmt", format);
    libgrab_configure("inputname", (dir / (std::string("in%d.") + format)).c_str());
    libgrab_control('s');
    await_pass_end();
    unlink(name.c_str());
    unlink((dir / "out0.raw").c_str());
    return 0;
}
