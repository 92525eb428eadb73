// Fuzzing score-file lines: rules, commands and patterns, then a sum over a
// fixed header; include and exclude stay inside a scratch directory.
#include "head.h"
#include "scorefile.h"
#include "scratch_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zarntest::ScratchDir dir("vonk-scorefile-fuzz");
    vonk::score_file_state().sf_score_dir = dir.path();
    vonk::sf_clean();
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(at, nl - at).c_str();
        if (line.find('/') == std::string::npos) { // file names stay in the directory
            vonk::sf_do_line(line.c_str(), true);
            vonk::sf_do_line(line.c_str(), false);
        }
        at = nl + 1;
    }
    vonk::sf_score(
        [](int kind) {
            return kind == vonk::SUBJ_LINE ? std::string("re: a subject") : std::string("x");
        },
        nullptr);
    return 0;
}
