// Pixel conversions for clip files; n is the number of pixels.
#pragma once

#include <cstddef>

void swapBlueRed(const unsigned char* in, unsigned char* out, long n);
// Packed Y0 U Y1 V to planes Y, U, V of n, n/2 and n/2 bytes.
void packedToPlanar422(const unsigned char* in, unsigned char* out, long n);
// Packed Y0 U Y1 V to planes Y, U, V of n, n/4 and n/4 bytes; the second
// row of each pair gives only its luma. An odd last row counts as a first.
void packedToPlanar420(const unsigned char* in, unsigned char* out, int width, int height);
