// Word matcher used for the version-control words.
#include "argmatch.h"

#include "report.h"

#include <cstdio>
#include <cstring>

namespace install {

int argmatch(const char* word, const char* const* words, std::size_t count) {
    std::size_t length = std::strlen(word);
    int found = -1;
    int matches = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // An exact match wins at once, even after earlier prefix matches were counted.
        if (std::strcmp(word, words[i]) == 0) return static_cast<int>(i);
        if (std::strncmp(word, words[i], length) == 0) {
            if (matches++ == 0) found = static_cast<int>(i);
        }
    }
    if (matches == 0) return -1;
    // With get_version's words, "ni" finds only "nil" and gives 2, while "n" also fits "never" and
    // "numbered" and gives -2.
    return matches == 1 ? found : -2;
}

void invalid_arg(const char* context, const char* word, int problem) {
    // Puts buffered output ahead of the message when both streams share a destination.
    std::fflush(stdout);
    std::fprintf(stderr, problem == -1 ? _("%s: invalid %s `%s'\n") : _("%s: ambiguous %s `%s'\n"),
                 program_name, context, word);
}

} // namespace install
