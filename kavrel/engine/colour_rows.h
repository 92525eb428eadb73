// The conversion sweep built for wider vector units, chosen at run time by
// what the processor has. Each form gives the same bytes as the tables.
#pragma once

#include "colour.h"

namespace colour::rows {

bool avx2_available();
// AVX-512 with the byte permutes (VBMI).
bool avx512_available();

// Convert a whole frame; answer false (and touch nothing) for the pairs and
// sizes left to the table sweep.
namespace avx2 {
bool sweep(format in, format out, int w, int h, const uint8_t* src, uint8_t* dst);
}
namespace avx512 {
bool sweep(format in, format out, int w, int h, const uint8_t* src, uint8_t* dst);
}

} // namespace colour::rows
