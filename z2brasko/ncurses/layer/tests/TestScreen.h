// One curses screen per test program, on the terminal of the tmux pane that
// screen_test.sh runs it in; the window over stdscr keeps the layer's count
// above zero, so curses stays up between tests.
#pragma once

#include <cstdio>

#include "NCursesWindow.h"

inline z2nc::NCursesWindow& testScreen() {
    static z2nc::NCursesWindow* root = [] {
        FILE* tty = std::fopen("/dev/tty", "r+");
        ::set_term(::newterm(nullptr, tty, tty));
        return new z2nc::NCursesWindow(::stdscr);
    }();
    return *root;
}
