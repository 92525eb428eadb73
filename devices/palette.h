// Pixel sizes of the Video4Linux 1 palettes that the layer's back ends
// provide; RAW frames come in the YUV 4:2:2 layout.
#pragma once

#include "v4l1.h"

namespace zdev {

// 0 for a palette without a packed layout of whole bytes.
inline int palette_pixel_bytes(unsigned palette) {
    switch (palette) {
    case VIDEO_PALETTE_GREY:
    case VIDEO_PALETTE_HI240:
        return 1;
    case VIDEO_PALETTE_RGB565:
    case VIDEO_PALETTE_RGB555:
    case VIDEO_PALETTE_YUV422:
    case VIDEO_PALETTE_YUYV:
    case VIDEO_PALETTE_UYVY:
    case VIDEO_PALETTE_RAW:
        return 2;
    case VIDEO_PALETTE_RGB24:
        return 3;
    case VIDEO_PALETTE_RGB32:
        return 4;
    default:
        return 0;
    }
}

} // namespace zdev
