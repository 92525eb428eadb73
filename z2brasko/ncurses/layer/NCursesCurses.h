// The one way the layer and the front-end include curses: without the
// macros that would eat members named refresh, erase, move or box.
#pragma once

#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/panel.h>
