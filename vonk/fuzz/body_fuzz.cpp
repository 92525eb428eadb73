// Fuzzing the pager's body renderer in its silent mode with article bytes:
// every wrapped rest lies inside the line and the walk over a line ends.
#include "art.h"
#include "term.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size) return 0;
    vonk::term_state().COLS = 1 + data[0] % 100;
    std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
    const char* end = line.c_str() + strlen(line.c_str());
    const char* p = line.c_str();
    for (size_t rounds = 0; p; rounds++) {
        bool page_ends = false;
        const char* rest = vonk::render_body_line(p, false, page_ends);
        if (rest && (rest <= p || rest > end)) abort();
        if (rounds > size) abort();
        p = rest;
    }
    return 0;
}
