// The X server the benchmark drivers pretend to have: no overlay is ever
// shown, only frames are grabbed.
#pragma once

#include "xserver.h"

struct noDisplay : xserver {
    int displayDepth() override { return 24; }
    int bitsPerPixel(int) override { return 32; }
    bool msbFirst() override { return false; }
    int desktopWidth() override { return 640; }
    int desktopHeight() override { return 480; }
    bool dgaDirectVideo() override { return false; }
    void dgaVersion(int*, int*) override {}
    void dgaLinear(unsigned long*, int*, int*, int*) override {}
};
