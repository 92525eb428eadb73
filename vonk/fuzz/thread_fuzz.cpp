// Fuzzing overview lines and the References walker: one line an article of
// a threaded group; afterwards every walk over every thread must end.
#include "bits.h"
#include "fuzzgroup.h"
#include "ngdata.h"
#include "nntp.h"
#include "ov.h"
#include "rcstuff.h"
#include "rthread.h"
#include "ruv.h"
#include "sw.h"
#include "thread.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace vonk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    switches().breadth_first = size && (data[0] & 1);
    fuzz_group(40);
    std::string text(reinterpret_cast<const char*>(data), size);
    art_num n = 1;
    for (size_t at = 0; at < text.size() && n <= active_state().lastart; n++) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at += line.size() + 1;
        // "msgid refs subject" fields of a tab-less line fill an overview line
        std::string ov = std::to_string(n) + "\t" + line + "\t\t\t\t\t\t\t";
        std::string buf = ov;
        if (art_ref r = ov_parse(buf.data(), n)) {
            if (valid_article(r)) thread_article(r);
        }
    }
    long bound = 4 * (active_state().lastart + static_cast<long>(msgid_count()) + 4);
    for (subject_rec* s = cache_state().first_subject; s; s = s->next) {
        long steps = 0;
        for (art_ref a = first_art(s); a; a = next_art(a))
            if (++steps > bound) abort();
        steps = 0;
        for (art_ref a = last_art(s); a; a = prev_art(a))
            if (++steps > bound) abort();
    }
    for (art_num k = 1; k <= active_state().lastart; k++) {
        long steps = 0;
        for (art_ref a = ref_of_num(k); a; a = rec_of(a)->parent)
            if (++steps > bound) abort();
    }
    close_cache();
    return 0;
}
