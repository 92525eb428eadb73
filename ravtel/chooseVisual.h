// Picks the X visual the overlay is drawn for.
#pragma once

#include <X11/Xlib.h>

// Returns the chosen depth, or -1 (class -1) when no visual matches.
int chooseVisual(Display* dpy, const char* name, Visual** visual, int* visualClass);
