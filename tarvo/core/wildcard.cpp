// Wildcard patterns (see wildcard.h).
#include "wildcard.h"

namespace tarvo {

namespace {

// 1 = match, 0 = no match, -1 = no match for any earlier '*' either: when
// the rest after a '*' fits no tail of the name, a longer stretch for an
// earlier '*' cannot help, so each '*' is tried over the name only once.
int match(const char* p, const char* n) {
    while (*p) {
        const char c = static_cast<char>(*n & 0x7f);
        switch (*p) {
        case '*':
            if (p[1] == '\0') return 1;
            for (const char* s = n;; ++s) {
                const int r = match(p + 1, s);
                if (r != 0) return r;
                if (*s == '\0') return -1;
            }
        case '?':
            if (*n == '\0') return 0;
            ++p, ++n;
            break;
        case '[': {
            if (*n == '\0') return 0;
            ++p;
            bool matched = false;
            char prev = '\0';
            for (;;) {
                // A class the pattern ends in counts when it matched.
                if (*p == '\0') return matched && n[1] == '\0' ? 1 : 0;
                if (*p == ']') break;
                if (*p == '-' && prev != '\0' && prev <= c && p[1] != '\0') {
                    if (c <= p[1]) matched = true;
                    prev = p[1];
                    p += 2;
                    continue;
                }
                if (*p == '-') {
                    ++p; // the next character is an ordinary member
                    if (*p == '\0') continue;
                }
                if (*p == c) matched = true;
                prev = *p++;
            }
            if (!matched) return 0;
            ++p, ++n;
            break;
        }
        default:
            if (*p != c) return 0;
            ++p, ++n;
        }
    }
    return *n == '\0' ? 1 : 0;
}

} // namespace

bool wildcard_match(const std::string& name, const std::string& pattern) {
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
    return match(pattern.c_str(), name.c_str()) == 1;
}

} // namespace tarvo
