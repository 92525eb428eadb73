// Listing output as a server may send it: every line either becomes an entry
// with a name that stays inside the local directory, or is skipped.
#include "listing_model.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    FILE* f = fmemopen(const_cast<unsigned char*>(data), size, "r");
    if (!f) return 0;
    auto entries = ReadListing(f, kSysUnix, false);
    std::fclose(f);
    if (!entries) std::abort();
    for (std::size_t i = 2; i < entries->size(); ++i) {
        std::string name = (*entries)[i].name;
        if ((*entries)[i].isDir) name.pop_back();
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
            name.find('\0') != std::string::npos)
            std::abort();
    }
    return 0;
}
