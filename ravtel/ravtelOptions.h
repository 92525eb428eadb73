// The viewer's seven command-line options and how the start-up reads them.
#pragma once

#include "parsecl.h"

enum ravtelOption {
    optCapture = 1,
    optBpp = 2,
    optNoVme = 3,
    optDevice = 4,
    optShift = 5,
    optRefresh = 6,
    optPalette = 7
};

void addRavtelOptions(parsecl& p);
// "on" gives 1 and "off" 0, as the help text says; any other word, or
// none, keeps the stored setting.
int captureOption(const parsecl& p, int stored);
