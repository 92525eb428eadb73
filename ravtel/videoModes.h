// Whether full screen may switch the display's video mode, and the mode
// names the full-screen options page lists.
#pragma once

#include "xserver.h"

#include <QStringList>

struct videoModes {
    bool usable = false;
    QStringList names; // "%d x %d" per mode line, the current mode first
};

// Only version 0.8 of the extension is used; others are warned about.
videoModes queryVideoModes(xserver& x);
