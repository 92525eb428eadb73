// libFuzzer target: the input as ~/.tarvorc.  Whatever the file holds, the
// preferences read are in their bounds, and what tarvo writes back reads as
// the same preferences.
#include "prefs.h"
#include "scratch_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tarvo;

namespace {

std::vector<std::string> snapshot() {
    std::vector<std::string> v;
    for (int id = 0; id < NUM_PREFS; ++id) {
        const Preference& p = pref(id);
        if (p.kind == PREF_INTEGER && (p.value < p.minimum || p.value > p.maximum))
            __builtin_trap();
        v.push_back(p.kind == PREF_STRING ? p.text : std::to_string(p.value));
    }
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zarntest::ScratchDir home("tarvo-fuzz");
    static bool ready = [] {
        setenv("HOME", home.path().c_str(), 1);
        initialize_prefs();
        return true;
    }();
    (void)ready;
    if (FILE* f = std::fopen(prefs_file_name().c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    read_prefs_from_file();
    std::vector<std::string> first = snapshot();
    if (save_prefs() != 0) return 0;
    read_prefs_from_file();
    if (snapshot() != first) __builtin_trap();
    return 0;
}
