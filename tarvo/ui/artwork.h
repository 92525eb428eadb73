// Pictures of the main window: the status flags, the emblem and the icons.
// They are drawn from character art (one character per pixel) or bit rows.
#pragma once
#include <X11/Intrinsic.h>
#include <string>
#include <vector>

namespace tarvo {

struct ArtColour {
    char key;
    const char* name;
    int mono; // 1: drawn in the foreground on monochrome screens
    Pixel pixel;
};

struct CharArt {
    int colours, height, width;
    std::vector<std::string> rows;
    std::vector<ArtColour> table;
};

CharArt status_flag_art(bool ok);
// Renders into a pixmap of the screen's depth; fg/bg are used for the
// one-bit form on monochrome screens or when a colour is not available.
Pixmap render_char_art(CharArt& art, Widget w, Pixel fg, Pixel bg);

// One-bit pictures, width and height given; bits in XBM order.
std::vector<unsigned char> emblem_bits(int size);

} // namespace tarvo
