// lannet [...] helpfile < script > translated-script
#include "Lannet.h"

#include <cstdio>
#include <new>

// Takes the last argument as the help file, loads it before converting standard input, and turns a
// syntax error, exhausted memory or a failed write to standard output into exit status 1.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Error: lannet: Helpfile must be given!\n");
        return 1;
    }
    try {
        lannet::Translator t(stdout);
        t.readHelp(argv[argc - 1]);
        t.doSource("-");
    } catch (const lannet::SyntaxError&) {
        std::fflush(stdout);
        return 1;
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fprintf(stderr, "Error: lannet: out of memory\n");
        return 1;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("lannet: standard output");
        return 1;
    }
    return 0;
}
