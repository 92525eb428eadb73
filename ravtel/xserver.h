// What the device interface and the screen widget ask of the X server for
// the overlay: visual depth, pixel layout, desktop size and DGA 1.1. One
// back end talks to a real display, tests give their own answers.
#pragma once

#include <memory>
#include <vector>

struct _XDisplay;

struct videoModeSize {
    int width, height;
};

class xserver {
  public:
    virtual ~xserver() = default;
    // The depth chooseVisual picks.
    virtual int displayDepth() = 0;
    // Bits per pixel of the last pixmap format of this depth, 0 for none.
    virtual int bitsPerPixel(int depth) = 0;
    virtual bool msbFirst() = 0;
    virtual int desktopWidth() = 0;
    virtual int desktopHeight() = 0;
    // DGA: the extension is there and reports direct video for the screen.
    virtual bool dgaDirectVideo() = 0;
    virtual void dgaVersion(int* major, int* minor) = 0;
    virtual void dgaLinear(unsigned long* base, int* width, int* bank, int* mem) = 0;
    // The video-mode extension's version; false when the server lacks it.
    virtual bool vidModeVersion(int* /*major*/, int* /*minor*/) { return false; }
    // The default screen's mode lines in the server's order (the current
    // one first); the back end keeps them for switching to later.
    virtual std::vector<videoModeSize> vidModeLines() { return {}; }
    // Switches the display to a mode line of vidModeLines and moves the
    // view on the desktop.
    virtual void switchVidMode(int /*index*/) {}
    virtual void setViewPort(int /*x*/, int /*y*/) {}
};

std::unique_ptr<xserver> makeXserver(_XDisplay* dpy);
