// libFuzzer target: the input as ~/.tarvocache.  Whatever the file holds,
// every list stays within its size and holds each text once, and what tarvo
// writes back reads again within the same bounds.
#include "host_cache.h"
#include "prefs.h"
#include "scratch_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

using namespace tarvo;

namespace {

// Walks the cache text as groups: a "Host: " line opens one, and the set is emptied there, so a
// text counts as repeated only within its own host.
void check_bounds() {
    std::string text = cache_file_text();
    size_t hosts = 0;
    std::set<std::string> seen;
    for (size_t pos = 0; pos < text.size();) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (line.rfind("Host: ", 0) == 0) {
            ++hosts;
            seen.clear();
        } else if (!seen.insert(line).second) {
            __builtin_trap();
        }
    }
    if (hosts > static_cast<size_t>(pref_int(PREF_Host_Cache_Size))) __builtin_trap();
    for (const auto& e : retrieve_hostuser_cache(false)) {
        // An entry is the host, three blanks and an opening parenthesis; without that mark find
        // gives npos and the whole entry is taken as the host.
        std::string host = e.substr(0, e.find("   ("));
        if (retrieve_cache(CACHE_USER, host, false).size() >
            static_cast<size_t>(pref_int(PREF_User_Cache_Size)))
            __builtin_trap();
    }
}

void put_file(const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(cache_file_name().c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zarntest::ScratchDir home("tarvo-fuzz-cache");
    static bool ready = [] {
        setenv("HOME", home.path().c_str(), 1);
        initialize_prefs();
        // Small limits let short inputs reach them: a fourth host or a third user is already one
        // too many.
        pref(PREF_Host_Cache_Size).value = 3;
        pref(PREF_User_Cache_Size).value = 2;
        return true;
    }();
    (void)ready;
    // One process runs many inputs, so entries of the previous one must go first.
    clear_cache();
    put_file(data, size);
    read_cache_from_file();
    check_bounds();
    if (!write_cache()) return 0;
    // With memory emptied, the second check sees what the written file gives back.
    clear_cache();
    read_cache_from_file();
    check_bounds();
    return 0;
}
