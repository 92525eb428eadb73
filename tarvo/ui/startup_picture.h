// The start-up picture of the splash window and the About dialog.
#pragma once
#include <X11/Xlib.h>
#include <string>
#include <vector>

namespace tarvo {

constexpr int PICTURE_WIDTH = 486, PICTURE_HEIGHT = 170;

// One bitmap of the picture: its size, place and named colour (none: the
// foreground), bits in XBM order.
struct PictureBitmap {
    int width, height, x, y;
    const char* colour;
    std::vector<unsigned char> bits;
};
std::vector<PictureBitmap> picture_bitmaps();

// A fresh pixmap of the picture at the screen's default depth.
Pixmap make_startup_picture();

} // namespace tarvo
