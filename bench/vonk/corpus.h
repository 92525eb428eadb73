// The benchmark corpus: 10,000 subject lines and 50 patterns, generated
// the same way every run.
#pragma once

#include <string>
#include <vector>

namespace vonkbench {

// Builds repeatable input for the regex benchmark: subject lines assembled from a small word list
// by a seeded generator, and a fixed set of patterns to run over them. The patterns draw on the
// same words, reply prefixes and part numbers, so many of them find matches. Changing the seed,
// the words or the order of the draws changes the match counts.
inline std::vector<std::string> subjects(int n = 10000) {
    static const char* words[] = {
        "linux", "kernel",  "patch",   "help",   "needed", "question", "about",
        "the",   "new",     "release", "bug",    "report", "compile",  "error",
        "with",  "gcc",     "news",    "reader", "thread", "subject",  "announce",
        "FAQ",   "monthly", "posting", "sale",   "wanted", "modem",    "driver",
        "X11",   "config",  "vonk",    "ftp",    "server", "mirror",   "sites"};
    const int nw = sizeof words / sizeof *words;
    std::vector<std::string> out;
    unsigned seed = 12345;
    // Advances the seed and returns 15 of its upper bits, 0 to 32767, since the low bits of such a
    // generator repeat with short periods.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int i = 0; i < n; i++) {
        std::string s;
        // About a third of the lines get a prefix, split between two spellings so that case
        // folding makes a difference.
        if (next() % 3 == 0) s = next() % 2 ? "Re: " : "RE: ";
        // Three to nine words.
        int len = 3 + next() % 7;
        for (int w = 0; w < len; w++) {
            if (w) s += ' ';
            s += words[next() % nw];
        }
        if (next() % 5 == 0)
            s += " (" + std::to_string(next() % 100) + "/" + std::to_string(next() % 100) + ")";
        out.push_back(s);
    }
    return out;
}

// Mixes literals, anchors, classes and stars. Some, such as "ll", "ss" and "^Re: Re: ", match no
// generated line and so time a full miss.
inline std::vector<std::string> patterns() {
    return {"linux",
            "kernel patch",
            "^Re: ",
            "^RE: ",
            "help$",
            "bug.*report",
            "[0-9][0-9]*/",
            "([0-9]*/[0-9]*)$",
            "X11",
            "^announce",
            "gcc .*error",
            "driver",
            "vonk",
            "^[A-Z]",
            "sale.*wanted",
            "ftp server",
            "mirror sites$",
            "FAQ",
            "monthly posting",
            "news reader",
            "thread",
            "a.*b.*c",
            "[xyz]",
            "compile error with",
            "the new",
            "question",
            "about the",
            "^help",
            "config$",
            "modem driver",
            "e.*e.*e.*e",
            "[^a-z ]",
            "rele*ase",
            "\\(ab\\)",
            "wanted$",
            "^posting",
            "ll",
            "ss",
            "ee",
            "new release",
            "report bug",
            "server mirror",
            "linux kernel",
            "(1",
            "99)",
            "^Re: Re: ",
            "[aeiou][aeiou]",
            "n.w",
            "^[a-z]*$",
            "subject"};
}

} // namespace vonkbench
