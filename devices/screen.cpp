// The frame-buffer answer of a card: the default screen of the display.
#include "screen.h"

#include <X11/Xlib.h>
#include <cstring>

namespace zdev {

bool x_screen_buffer(video_buffer& fb) {
    std::memset(&fb, 0, sizeof fb);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    int s = DefaultScreen(d);
    fb.width = DisplayWidth(d, s);
    fb.height = DisplayHeight(d, s);
    fb.depth = DefaultDepth(d, s);
    int bits = fb.depth;
    int n = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(d, &n);
    for (int i = 0; i < n; ++i)
        if (formats[i].depth == fb.depth) bits = formats[i].bits_per_pixel;
    if (formats) XFree(formats);
    fb.bytesperline = fb.width * ((bits + 7) / 8);
    XCloseDisplay(d);
    return true;
}

} // namespace zdev
