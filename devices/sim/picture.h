// The simulated card's moving test picture, shared by the simulator and
// devsim-frames.
#pragma once

#include <cstdint>

namespace devsim {

// Bytes of one frame in the palette, 0 for a palette the card lacks
// (RAW comes as YUV422).
long picture_bytes(unsigned palette, int width, int height);
// Paints picture number n; the first four bytes then hold n (little end).
void paint_picture(uint8_t* dest, unsigned palette, int width, int height, uint32_t n);

} // namespace devsim
