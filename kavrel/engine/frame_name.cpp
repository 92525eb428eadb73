// Safe expansion of frame-file name patterns.
#include "frame_name.h"

#include <cstdio>
#include <cstring>

// Copies the pattern from left to right, putting n in place of the first integer conversion and
// "%" in place of "%%"; "out%03d.raw" with n = 7 gives "out007.raw".
std::string frame_name(const std::string& pattern, int n) {
    std::string out;
    bool used = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char ch = pattern[i];
        if (ch != '%') {
            out += ch;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < pattern.size() && std::strchr("-+ 0#", pattern[j]) != nullptr)
            ++j;
        std::size_t width_start = j;
        // Leading zeros already went as flags; a fifth width digit fails the test below, so
        // "%12345d" stays text.
        while (j < pattern.size() && j - width_start < 4 && pattern[j] >= '0' && pattern[j] <= '9')
            ++j;
        // A second conversion stays as written: "%d-%d" with 7 gives "7-%d".
        if (!used && j < pattern.size() && (pattern[j] == 'd' || pattern[j] == 'i')) {
            std::string spec = pattern.substr(i, j - i) + 'd';
            char buf[64];
            // A width above 63 is cut to the 63 characters that fit.
            std::snprintf(buf, sizeof buf, spec.c_str(), n);
            out += buf;
            used = true;
            i = j;
            continue;
        }
        // Anything else stands for itself.
        out += ch;
    }
    return out;
}
