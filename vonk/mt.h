// The loomer thread database ("XTHREAD"): the probe and reading a group's
// ready-made threads into the records.
#pragma once

#include "cache.h"

namespace vonk {

// The byte order of the thread files against this machine's.  A fresh
// one takes them to be the same.
struct ThreadFileState {
    bool long_same = true;         // a file's four-byte numbers are in this machine's order
    bool word_same = true;         // ... and its two-byte ones
    unsigned char my_bmap[6] = {}; // this machine's byte order (four bytes, then two)
    unsigned char mt_bmap[6] = {}; // the file's
};
ThreadFileState& thread_file_state();

bool mt_init();
// false only when a damaged database made the cache be rebuilt without it
bool mt_data();

} // namespace vonk
