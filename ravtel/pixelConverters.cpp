// Straight loops over the frame: one pass, no allocation.
#include "pixelConverters.h"

// Converts frames between byte layouts: blue and red exchanged in three-byte pixels, or packed Y U
// Y V data split into planes. The caller provides an output buffer of sufficient size. Here the
// first byte is saved before anything is written, so in and out may be the same buffer.
void swapBlueRed(const unsigned char* in, unsigned char* out, long n) {
    for (long i = 0; i < n; ++i, in += 3, out += 3) {
        unsigned char b = in[0];
        out[0] = in[2];
        out[1] = in[1];
        out[2] = b;
    }
}

void packedToPlanar422(const unsigned char* in, unsigned char* out, long n) {
    unsigned char* y = out;
    // The planes take n, n/2 and n/2 bytes: for n = 8, u starts at 8 and v at 12.
    unsigned char* u = out + n;
    unsigned char* v = u + n / 2;
    for (long i = 0; i < n / 2; ++i, in += 4) {
        *y++ = in[0];
        *u++ = in[1];
        *y++ = in[2];
        *v++ = in[3];
    }
}

void packedToPlanar420(const unsigned char* in, unsigned char* out, int width, int height) {
    long n = static_cast<long>(width) * height;
    unsigned char* y = out;
    unsigned char* u = out + n;
    unsigned char* v = u + n / 4;
    unsigned char* uEnd = v;
    for (int row = 0; row < height; ++row) {
        // Only even rows supply chroma. A 4x2 frame puts u at 8 and v at 10, two bytes each, all
        // from row 0.
        bool chroma = row % 2 == 0;
        for (int x = 0; x < width / 2; ++x, in += 4) {
            *y++ = in[0];
            *y++ = in[2];
            // An odd last row has no room left in the chroma planes.
            if (chroma && u < uEnd) {
                *u++ = in[1];
                *v++ = in[3];
            }
        }
    }
}
