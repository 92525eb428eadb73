// Palette conversion and nearest-pixel scaling for the V4L2 back end.
#include "pixels.h"

#include "../palette.h"

#include <cstring>
#include <linux/videodev2.h>
#include <vector>

namespace v4l2_card {

uint32_t fourcc_of_palette(unsigned palette) {
    switch (palette) {
    case VIDEO_PALETTE_GREY:
        return V4L2_PIX_FMT_GREY;
    case VIDEO_PALETTE_RGB565:
        return V4L2_PIX_FMT_RGB565;
    case VIDEO_PALETTE_RGB555:
        return V4L2_PIX_FMT_RGB555;
    case VIDEO_PALETTE_RGB24:
        return V4L2_PIX_FMT_BGR24;
    case VIDEO_PALETTE_RGB32:
        return V4L2_PIX_FMT_BGR32;
    case VIDEO_PALETTE_YUV422:
    case VIDEO_PALETTE_YUYV:
        return V4L2_PIX_FMT_YUYV;
    case VIDEO_PALETTE_UYVY:
        return V4L2_PIX_FMT_UYVY;
    default:
        return 0;
    }
}

// Every palette that streaming or a conversion from BGR24 can fill.
static int bytes_per_pixel(unsigned palette) {
    return palette == VIDEO_PALETTE_HI240 || palette == VIDEO_PALETTE_RAW
               ? 0
               : zdev::palette_pixel_bytes(palette);
}

long frame_bytes(unsigned palette, int width, int height) {
    return static_cast<long>(bytes_per_pixel(palette)) * width * height;
}

namespace {

struct yuv {
    uint8_t y, u, v;
};

uint8_t clamp(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

yuv to_yuv(const uint8_t* bgr) {
    int b = bgr[0], g = bgr[1], r = bgr[2];
    return {clamp((66 * r + 129 * g + 25 * b + 128) / 256 + 16),
            clamp((-38 * r - 74 * g + 112 * b + 128) / 256 + 128),
            clamp((112 * r - 94 * g - 18 * b + 128) / 256 + 128)};
}

// One pixel of a BGR24 row into the palette; packed YUV takes pixel pairs.
void put_rgb(const uint8_t* bgr, unsigned palette, uint8_t* d) {
    uint8_t b = bgr[0], g = bgr[1], r = bgr[2];
    switch (palette) {
    case VIDEO_PALETTE_GREY:
        d[0] = to_yuv(bgr).y;
        break;
    case VIDEO_PALETTE_RGB565: {
        uint16_t p = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        d[0] = static_cast<uint8_t>(p);
        d[1] = static_cast<uint8_t>(p >> 8);
        break;
    }
    case VIDEO_PALETTE_RGB555: {
        uint16_t p = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        d[0] = static_cast<uint8_t>(p);
        d[1] = static_cast<uint8_t>(p >> 8);
        break;
    }
    case VIDEO_PALETTE_RGB24:
        std::memcpy(d, bgr, 3);
        break;
    case VIDEO_PALETTE_RGB32:
        std::memcpy(d, bgr, 3);
        d[3] = 0;
        break;
    default:
        break;
    }
}

bool packed_yuv(unsigned palette) {
    return palette == VIDEO_PALETTE_YUV422 || palette == VIDEO_PALETTE_YUYV ||
           palette == VIDEO_PALETTE_UYVY;
}

} // namespace

void put_frame(const uint8_t* src, uint32_t src_fourcc, int sw, int sh, int src_stride,
               unsigned palette, int width, int height, uint8_t* dest) {
    int bpp = bytes_per_pixel(palette);
    long row = static_cast<long>(bpp) * width;
    // The driver gave the palette itself at the asked size: rows as they are.
    if (src_fourcc == fourcc_of_palette(palette) && sw == width && sh == height) {
        for (int y = 0; y < height; ++y)
            std::memcpy(dest + y * row, src + static_cast<long>(y) * src_stride,
                        static_cast<std::size_t>(row));
        return;
    }
    std::vector<int> xs(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        xs[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long>(x) * sw / width);
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<long>(y) * sh / height * src_stride;
        uint8_t* d = dest + y * row;
        if (packed_yuv(palette)) {
            for (int x = 0; x + 1 < width; x += 2) {
                yuv a = to_yuv(s + 3 * xs[static_cast<std::size_t>(x)]);
                yuv b = to_yuv(s + 3 * xs[static_cast<std::size_t>(x) + 1]);
                uint8_t u = static_cast<uint8_t>((a.u + b.u) / 2);
                uint8_t v = static_cast<uint8_t>((a.v + b.v) / 2);
                uint8_t* p = d + 2 * x;
                if (palette == VIDEO_PALETTE_UYVY) {
                    p[0] = u, p[1] = a.y, p[2] = v, p[3] = b.y;
                } else {
                    p[0] = a.y, p[1] = u, p[2] = b.y, p[3] = v;
                }
            }
            continue;
        }
        for (int x = 0; x < width; ++x)
            put_rgb(s + 3 * xs[static_cast<std::size_t>(x)], palette, d + bpp * x);
    }
}

} // namespace v4l2_card
