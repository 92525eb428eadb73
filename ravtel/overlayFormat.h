// The overlay formats a card can paint into the X frame buffer.
#pragma once

struct overlayFormatEntry {
    const char* name;
    int depth;
    int palette; // 0: the card cannot show it
};

extern const overlayFormatEntry overlayFormats[11];

inline int overlayPalette(int format) {
    return format >= 0 && format <= 10 ? overlayFormats[format].palette : 0;
}
inline const char* overlayName(int format) {
    return format >= 0 && format <= 10 ? overlayFormats[format].name : "";
}

// The format for the display's bytes per pixel, depth and byte order; 0
// and a warning for a byte count no format has.
int overlayFormatFor(int bytesPerPixel, int depth, bool msbFirst);
