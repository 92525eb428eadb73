// Process titles: argv[0], the further arguments and the environment strings
// that follow without a gap form one area that the title may use.
#include "ProcTitle.h"

#include <cstring>
#include <unistd.h>

namespace tarnwick {

namespace {
char* areaStart = nullptr;
size_t areaLen = 0;
} // namespace

void initProcTitle(int argc, char** argv) {
    if (argc < 1 || argv[0] == nullptr) return;
    areaStart = argv[0];
    char* end = argv[0] + std::strlen(argv[0]) + 1;
    for (int i = 1; i < argc; ++i)
        if (argv[i] == end) end += std::strlen(argv[i]) + 1;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        if (*e == end) end += std::strlen(*e) + 1;
    areaLen = static_cast<size_t>(end - areaStart);
}

void setProcTitle(const char* title) {
    if (areaStart == nullptr) return;
    size_t first = std::strlen(areaStart);
    size_t len = std::strlen(title);
    if (first >= len) {
        std::memset(areaStart, 0, first);
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the old title's end stays 0
        std::memcpy(areaStart, title, len);
        return;
    }
    std::memset(areaStart, 0, areaLen);
    // Keep the last byte of the area as the string's end.
    size_t n = len < areaLen ? len : areaLen - 1;
    std::memcpy(areaStart, title, n);
}

} // namespace tarnwick
