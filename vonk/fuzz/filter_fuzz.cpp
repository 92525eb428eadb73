// Fuzzing what a filter program answers: header lengths, bodies with and
// without their NULs, anything after them, read through a pipe.
#include "filter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0; // stays within the pipe's buffer
    int p[2];
    if (pipe(p) != 0) abort();
    if (write(p[1], data, size) != static_cast<ssize_t>(size)) abort();
    close(p[1]);
    bool eof = false;
    for (int i = 0; i < 400 && !eof; i++) {
        vonk::FilterAnswer a = vonk::read_filter_answer(p[0], &eof);
        if (a.valid && !a.got) abort();
        size_t total = 0;
        for (const std::string& s : a.args)
            total += s.size() + 1;
        if (total > 255) abort();
    }
    close(p[0]);
    return 0;
}
