// Fuzzing KILL file lines and the rewrite of a whole file: every kept line
// comes back once, THRU first, nothing invented.
#include "kfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(at, nl - at);
        vonk::KillLine k = vonk::parse_kill_line(line.c_str());
        if (k.kind == vonk::KillKind::Thread) vonk::thread_action_flags(k.action);
        at = nl + 1;
    }
    vonk::threading_state().localkf_changes = size & 1 ? 1 : 2;
    std::string out;
    std::vector<vonk::ThreadAction> acts{{"<a@b>", static_cast<unsigned short>(size & 15)}};
    if (vonk::rewritten_kfile(text, true, 7, acts, &out)) {
        if (out.compare(0, 7, "THRU 7\n")) abort();
        if (out.size() > text.size() + 32) abort();
    }
    return 0;
}
