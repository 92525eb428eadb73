// Site-list files of any content: read without overrunning a field, and
// written back readable.
#include "scratch_dir.h"
#include "site_manager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    // The one file the runs share, in a directory of its own that goes when
    // the fuzzer ends (under $TMPDIR: the CI step points it into its own
    // directory).
    static zarntest::ScratchDir dir("pelko-fuzz");
    std::string path = dir / "sitelist";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    ReadSiteList(path);
    for (const auto& s : Sites())
        if (strnlen(s.nickname, sizeof s.nickname) == sizeof s.nickname ||
            strnlen(s.port, sizeof s.port) == sizeof s.port)
            __builtin_trap();
    std::size_t before = Sites().size();
    if (WriteSiteList(path) && ReadSiteList(path) != int(before)) __builtin_trap();
    FreeSiteList();
    unlink((path + ".bak").c_str());
    return 0;
}
