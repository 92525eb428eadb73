// A gradient that moves with the frame number, in each of the card's
// palettes.
#include "picture.h"

#include "../palette.h"

#include <cstring>
#include <vector>

namespace devsim {

// The card offers the seven palettes up to YUV422, and RAW.
static int bytes_per_pixel(unsigned palette) {
    bool offered = palette <= VIDEO_PALETTE_YUV422 || palette == VIDEO_PALETTE_RAW;
    return offered ? zdev::palette_pixel_bytes(palette) : 0;
}

long picture_bytes(unsigned palette, int width, int height) {
    return static_cast<long>(bytes_per_pixel(palette)) * width * height;
}

namespace {

void put_pixel(uint8_t* d, unsigned palette, int x, uint8_t r, uint8_t g, uint8_t b) {
    switch (palette) {
    case VIDEO_PALETTE_GREY:
        d[x] = static_cast<uint8_t>((77 * r + 150 * g + 29 * b) >> 8);
        break;
    case VIDEO_PALETTE_HI240:
        d[x] = static_cast<uint8_t>(r * 6 / 256 * 40 + g * 8 / 256 * 5 + b * 5 / 256);
        break;
    case VIDEO_PALETTE_RGB565: {
        unsigned p = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        d[2 * x] = static_cast<uint8_t>(p);
        d[2 * x + 1] = static_cast<uint8_t>(p >> 8);
        break;
    }
    case VIDEO_PALETTE_RGB555: {
        unsigned p = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        d[2 * x] = static_cast<uint8_t>(p);
        d[2 * x + 1] = static_cast<uint8_t>(p >> 8);
        break;
    }
    case VIDEO_PALETTE_RGB24:
        d[3 * x] = b, d[3 * x + 1] = g, d[3 * x + 2] = r;
        break;
    case VIDEO_PALETTE_RGB32:
        d[4 * x] = b, d[4 * x + 1] = g, d[4 * x + 2] = r, d[4 * x + 3] = 0;
        break;
    default: {
        // Packed YUV 4:2:2: Y of this pixel, then U for even and V for odd x.
        int y = (66 * r + 129 * g + 25 * b + 128) / 256 + 16;
        int c = (x & 1) ? (112 * r - 94 * g - 18 * b + 128) / 256 + 128
                        : (-38 * r - 74 * g + 112 * b + 128) / 256 + 128;
        d[2 * x] = static_cast<uint8_t>(y);
        d[2 * x + 1] = static_cast<uint8_t>(c);
        break;
    }
    }
}

} // namespace

void paint_picture(uint8_t* dest, unsigned palette, int width, int height, uint32_t n) {
    long row = static_cast<long>(bytes_per_pixel(palette)) * width;
    if (row == 0) return;
    // Rows repeat in bands of eight, so one painted row serves each band.
    for (int y = 0; y < height; ++y) {
        uint8_t* d = dest + y * row;
        if (y % 8 != 0) {
            std::memcpy(d, d - row, static_cast<std::size_t>(row));
            continue;
        }
        uint8_t g = static_cast<uint8_t>(y + 3 * n);
        for (int x = 0; x < width; ++x)
            put_pixel(d, palette, x, static_cast<uint8_t>(x + 5 * n), g,
                      static_cast<uint8_t>((x + y) / 2 + 7 * n));
    }
    for (int i = 0; i < 4 && i < row * height; ++i)
        dest[i] = static_cast<uint8_t>(n >> (8 * i));
}

} // namespace devsim
