// The window's way to end the program on a state it cannot go on from
// (the core hands such failures back instead of ending anything itself).
#include "fatal.h"

#include <cstdio>
#include <cstdlib>

namespace tarvo {

void fatal_error(const std::string& message) {
    std::fprintf(stderr, "*** FATAL ERROR: %s\n", message.c_str());
    std::fflush(stderr);
    std::exit(-1);
}

} // namespace tarvo
