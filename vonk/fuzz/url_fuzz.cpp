// Fuzzing the URL parser: whatever it accepts fits its buffers and has a
// path beginning with '/'.
#include "url.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    std::string url(reinterpret_cast<const char*>(data), size);
    url = url.c_str();
    if (vonk::parse_url(url.c_str())) {
        if (vonk::url_state().url_path[0] != '/' ||
            strlen(vonk::url_state().url_path) >= sizeof vonk::url_state().url_path ||
            strlen(vonk::url_state().url_host) >= sizeof vonk::url_state().url_host ||
            vonk::url_state().url_port < 0)
            __builtin_trap();
    }
    return 0;
}
