// Counts, for each pattern of a file, the lines of a subject file that the
// reader's regex engine matches (one count per line, as `grep -c` prints).
#include "search.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: vonk_regex_count PATTERNS SUBJECTS\n");
        return 2;
    }
    std::vector<std::string> pats, subs;
    std::string line;
    for (std::ifstream in(argv[1]); std::getline(in, line);)
        pats.push_back(line);
    for (std::ifstream in(argv[2]); std::getline(in, line);)
        subs.push_back(line);
    for (const std::string& p : pats) {
        vonk::COMPEX c;
        vonk::init_compex(&c);
        if (const char* err = vonk::compile(&c, p.c_str(), true, false)) {
            printf("%s: %s\n", p.c_str(), err);
            continue;
        }
        long n = 0;
        for (const std::string& s : subs)
            if (vonk::execute(&c, s.c_str())) n++;
        printf("%ld\n", n);
        vonk::free_compex(&c);
    }
    return 0;
}
