// Vector forms of the conversions most runs spend their time in (RGB frames
// to PPM, JPEG or PGM, YUV frames to RGB), for processors that have SSSE3.
// They compute the same values as the tables and leave a tail of pixels to
// the caller.
#pragma once

#include <cstddef>
#include <cstdint>

namespace colour::simd {

bool available();
// Red and blue exchanged; answers the count of pixels done.
std::size_t swap_rb(const uint8_t* src, uint8_t* dst, std::size_t pixels);
// RGB24 (blue first when swapped) to packed Y U Y V; answers the pixels done
// (a multiple of 8).
std::size_t rgb_to_yuyv(const uint8_t* src, uint8_t* dst, std::size_t pixels, bool swapped);
// RGB24 to its luminance; answers the pixels done (a multiple of 8).
std::size_t rgb_to_grey(const uint8_t* src, uint8_t* dst, std::size_t pixels, bool swapped);
// Packed Y U Y V to RGB24 (blue first when swapped); answers the pixels done
// (a multiple of 8).
std::size_t yuyv_to_rgb(const uint8_t* src, uint8_t* dst, std::size_t pixels, bool swapped);

} // namespace colour::simd
