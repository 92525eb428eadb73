// libFuzzer target: the input as a recorded PGM or PPM frame (the first byte
// picks which), converted by a whole pass of the engine: the PNM reader
// reads its header words and raster, errors end the pass with an event.
#include "../libgrab.h"
#include "pass_events.h"
#include "scratch_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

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
    kavrel_fuzz::await_pass_end();
    unlink(name.c_str());
    unlink((dir / "out0.raw").c_str());
    return 0;
}
