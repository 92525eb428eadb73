// Test back end: appends every call to the file named by TARNWICK_RECORD,
// keeps the nine parameters in memory (start values from TARNWICK_PARAMS,
// comma-separated) and refuses the functions listed in TARNWICK_REFUSE.
// Function 0 blocks for good, as the kernel's daemon would.
#include "FlushCall.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>

namespace tarnwick {

namespace {

struct Recorder {
    std::string path;
    std::set<int> refused;
    int params[9] = {60, 500, 64, 256, 15, 3000, 500, 1884, 2};

    // Read at start-up: the daemons later write their titles over the environment.
    Recorder() {
        if (const char* p = std::getenv("TARNWICK_RECORD")) path = p;
        if (const char* r = std::getenv("TARNWICK_REFUSE"))
            for (const char* s = r; *s;) {
                char* end;
                long v = std::strtol(s, &end, 10);
                if (end == s) break;
                refused.insert(static_cast<int>(v));
                s = *end == ',' ? end + 1 : end;
            }
        if (const char* v = std::getenv("TARNWICK_PARAMS")) {
            const char* s = v;
            for (int i = 0; i < 9 && *s; ++i) {
                char* end;
                params[i] = static_cast<int>(std::strtol(s, &end, 10));
                s = *end == ',' ? end + 1 : end;
            }
        }
    }

    void log(const char* text) const {
        if (path.empty()) return;
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return;
        ssize_t n = ::write(fd, text, std::strlen(text));
        (void)n;
        ::close(fd);
    }
};

Recorder& recorder() {
    static Recorder r;
    return r;
}
// Constructed before main, while the environment is intact.
const Recorder& early = recorder();

} // namespace

int flushCall(int func, long arg) {
    Recorder& r = recorder();
    int result = 0;
    if (r.refused.count(func) != 0 || func > 19) {
        result = -1;
    } else if (func >= 2) {
        int n = (func - 2) / 2;
        if (func % 2 == 0)
            *reinterpret_cast<int*>(arg) = r.params[n];
        else
            r.params[n] = static_cast<int>(arg);
    }
    char line[128];
    std::snprintf(line, sizeof line, "pid=%d flush(%d,%ld)=%d\n", static_cast<int>(getpid()), func,
                  func >= 2 && func % 2 == 0 ? 0L : arg, result);
    r.log(line);
    if (result != 0) {
        errno = EINVAL;
        return -1;
    }
    if (func == 0)
        for (;;)
            pause();
    return 0;
}

void syncAll() {
    char line[64];
    std::snprintf(line, sizeof line, "pid=%d sync\n", static_cast<int>(getpid()));
    recorder().log(line);
}

} // namespace tarnwick
