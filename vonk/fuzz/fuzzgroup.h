// A threaded group of numbers 1..last entered afresh for each fuzz input,
// with no server behind it for listings.
#pragma once

#include "cache.h"
#include "ngdata.h"
#include "nntp.h"
#include "rcstuff.h"
#include "ruv.h"
#include "sw.h"

inline void fuzz_group(vonk::art_num last) {
    using namespace vonk;
    static bool once = [] {
        add_newsgroup("g", ':');
        return true;
    }();
    (void)once;
    top_state().ng = 0;
    reader_state().ngname = "g";
    active_state().absfirst = 1;
    active_state().lastart = last;
    server_state().listgroup_works = false;
    switches().try_ov = switches().try_mt = 0;
    switches().verbose = false;
    top_state().ThreadedGroup = true;
    close_cache();
    build_cache();
}
