// Fuzzing saved-score lines: decoding never stores outside the line's span
// of articles, and what is re-encoded decodes to the same scores.
#include "scoresave.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.c_str();
    // Long counts only make the run long, not different.
    for (size_t i = 0, run = 0; i < line.size(); i++)
        if ((run = isdigit(static_cast<unsigned char>(line[i])) ? run + 1 : 0) > 5) return 0;
    std::map<long, int> got;
    vonk::SavedScoreCounts c;
    long end = vonk::sc_sv_use_line(
        line.c_str(), 1,
        [&](long a, int s) {
            if (a < 1) abort();
            got[a] = s;
            return true;
        },
        c);
    if (got.empty() || end > 100000) return 0;
    auto score_of = [&](long a, int* s) {
        auto it = got.find(a);
        if (it == got.end()) return false;
        *s = it->second;
        return true;
    };
    vonk::SavedScoreCounts e, d;
    std::map<long, int> back;
    long pos = 1;
    for (long a = 1; a < end;) {
        std::string enc = vonk::sc_sv_make_line(a, end - 1, score_of, e, &a);
        pos = vonk::sc_sv_use_line(
            enc.c_str() + 1, pos,
            [&](long at, int s) {
                back[at] = s;
                return true;
            },
            d);
    }
    if (back != got) abort();
    return 0;
}
