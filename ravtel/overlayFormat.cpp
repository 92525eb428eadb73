// The overlay format table and the choice of a format for the display.
#include "overlayFormat.h"

#include <QtGlobal>

// Lists the overlay formats by number and picks the one that suits a display. overlayFormatFor
// returns an index into this table, so the row order must not change; row 0 stands for no format.
const overlayFormatEntry overlayFormats[11] = {
    {"", 0, 0},
    {"8 bit PseudoColor (dithering)", 8, 2},
    {"8 bit StaticGray", 8, 1},
    {"15 bit TrueColor (LE)", 16, 6},
    {"16 bit TrueColor (LE)", 16, 3},
    {"15 bit TrueColor (BE)", 16, 0},
    {"16 bit TrueColor (BE)", 16, 0},
    {"24 bit TrueColor (LE: bgr)", 24, 4},
    {"32 bit TrueColor (LE: bgr-)", 32, 5},
    {"24 bit TrueColor (BE: rgb)", 24, 0},
    {"32 bit TrueColor (BE: -rgb)", 32, 0},
};

int overlayFormatFor(int bytesPerPixel, int depth, bool msbFirst) {
    switch (bytesPerPixel) {
    case 1:
        return 1;
    case 2:
        // A depth other than 15 counts as 16. Depth 15 with the least significant byte first gives
        // format 3.
        return depth == 15 ? (msbFirst ? 5 : 3) : (msbFirst ? 6 : 4);
    case 3:
        return msbFirst ? 9 : 7;
    case 4:
        return msbFirst ? 10 : 8;
    default:
        qWarning("v4l1: Unknown color depth found: %d", bytesPerPixel);
        return 0;
    }
}
