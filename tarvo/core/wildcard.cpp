// Wildcard patterns (see wildcard.h).
#include "wildcard.h"

namespace tarvo {

namespace {

// Whether the element at p fits the name character at n; p then points past
// it. An unclosed class at the pattern's end sets `last`: it counts only as
// the name's final character.
bool element(const char*& p, const char* n, bool& last) {
    const char c = static_cast<char>(*n & 0x7f);
    switch (*p) {
    case '?':
        ++p;
        return true;
    case '[': {
        ++p;
        bool matched = false;
        char prev = '\0';
        for (;;) {
            if (*p == '\0') {
                last = true;
                return matched;
            }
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
        ++p;
        return matched;
    }
    default:
        return *p++ == c;
    }
}

// Without recursion: only the latest '*' is ever widened, since a longer
// stretch for an earlier one cannot help where the rest fits no tail of the
// name; so neither a long run of stars nor many of them costs stack, and
// each '*' is tried over the name only once.
bool match(const char* p, const char* n) {
    const char* star = nullptr;   // just past the latest '*'
    const char* resume = nullptr; // where its stretch ends so far
    for (;;) {
        if (*p == '*') {
            while (*p == '*')
                ++p;
            if (*p == '\0') return true;
            star = p;
            resume = n;
            continue;
        }
        if (*p == '\0' && *n == '\0') return true;
        if (*p != '\0' && *n != '\0') {
            bool last = false;
            const char* q = p;
            if (element(q, n, last)) {
                if (last) {
                    if (n[1] == '\0') return true;
                } else {
                    p = q;
                    ++n;
                    continue;
                }
            }
        }
        if (!star || *resume == '\0') return false;
        p = star;
        n = ++resume;
    }
}

} // namespace

bool wildcard_match(const std::string& name, const std::string& pattern) {
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
    return match(pattern.c_str(), name.c_str());
}

} // namespace tarvo
