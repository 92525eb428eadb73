// Turns a captured picture into a Video4Linux 1 palette at the asked size.
#pragma once

#include <cstdint>

namespace v4l2_card {

// The V4L2 pixel format that carries the palette unchanged, 0 if none.
uint32_t fourcc_of_palette(unsigned palette);
// Bytes of one frame in the palette, 0 for a palette not provided.
long frame_bytes(unsigned palette, int width, int height);
// Copies a frame of the native format (or BGR24 when the driver could not
// give it) scaled to width x height in the palette.
void put_frame(const uint8_t* src, uint32_t src_fourcc, int sw, int sh, int src_stride,
               unsigned palette, int width, int height, uint8_t* dest);

} // namespace v4l2_card
