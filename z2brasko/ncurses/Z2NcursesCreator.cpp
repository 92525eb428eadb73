// The creator of the "ncurses" component.  It lives in the program, while
// the text-terminal front-end itself is a module loaded the first time
// "ncurses" is asked for, so that a script run on another front-end maps
// none of the curses libraries.
#include "Z2ModuleCreator.h"

namespace {
Z2ModuleCreator ncursesCreator({"ncurses", "z2brasko-ncurses.so", "z2CreateNcursesComponent",
                                "ncurses", 3});
} // namespace
