// Test-only driver: rewrites a .newsrc of 5000 groups over and over, each
// round with another read list, until it is killed.
#include "rcstuff.h"

#include <cstdio>
#include <string>

using namespace vonk;

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: rcdrv DIR\n", stderr);
        return 2;
    }
    std::string dir = argv[1];
    newsrc_state().rcname = dir + "/.newsrc";
    newsrc_state().rctname = dir + "/.newnewsrc";
    newsrc_state().rcbname = dir + "/.oldnewsrc";
    newsrc_state().softname = dir + "/.ruvsoft";
    for (int i = 0; i < 5000; i++)
        add_newsgroup(("group.number" + std::to_string(i)).c_str(), ':');
    for (long round = 1;; round++) {
        std::string list = " 1-" + std::to_string(round);
        for (int r = 0; r < newsrc_state().nextrcline; r++)
            set_rc_list(r, list);
        write_rc();
        if (round == 1) {
            printf("written\n");
            fflush(stdout);
        }
    }
}
