// Test driver: the user interface of the server "ncurses" started with the
// server words "ncurses -t", which runs the panel test on the terminal.
#include "ZGuiNcurses.h"

int main() {
    char name[] = "ncurses";
    char option[] = "-t";
    char* argv[] = {name, option, nullptr};
    ZGuiNcurses gui(2, argv);
    return 1;
}
