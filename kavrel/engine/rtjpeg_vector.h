// RTjpeg's transforms and quantisation built for AVX2 and chosen at run
// time. Each gives the same values as the scalar forms in rtjpeg.cpp.
#pragma once

#include <cstdint>

namespace rtjpeg_avx2 {

bool available();
// The forward transform of one block of samples step bytes apart in a row,
// rows stride bytes apart, coefficients in natural order.
void fdct(const uint8_t* samples, int step, int stride, int16_t* coef);
// Quantises the block in place; answers whether any coefficient differs
// from the reference by more than mask.
bool quantise(int16_t* coef, const int32_t* m, const int16_t* ref, int mask);
// As quantise, with every multiplier within 0..32767 and mask within
// -32768..32766: products in 16-bit halves, twice the lanes.
bool quantise16(int16_t* coef, const int16_t* m, const int16_t* ref, int mask);
// quantise16's result, and when changed, as quantise_scan: the reference
// update, out[p] = coef[order[p]] and its non-zero mask, all in registers.
// order is the one scan order every call passes.
bool quantise_scan16(int16_t* coef, const int16_t* m, int16_t* ref, int mask, const uint8_t* order,
                     int16_t* out, uint64_t& nonzero);
// AVX-512 with word permutes, for the scan order's gather (level 2).
bool avx512_available();
// The quantisation and change test (as quantise); when changed, also the
// reference update, out[p] = coef[order[p]] and its non-zero mask (level 2).
bool quantise_scan(int16_t* coef, const int32_t* m, int16_t* ref, int mask, const uint8_t* order,
                   int16_t* out, uint64_t& nonzero);
// Bit p set where v[p] is not 0.
uint64_t nonzero_mask(const int16_t* v);
// The inverse transform of a block whose coefficients all lie within
// -16384..16384 (answers false, touching nothing, for any other block).
bool idct(const int16_t* coef, uint8_t* out, int stride);

// zz[p] = the low 16 bits of byte p times d[p] for p = 0..count (the first
// byte unsigned, the others signed), 0 beyond; reads count + 1 bytes only
// (level 2).
void dequantise_head(const uint8_t* p, int count, const int16_t* d, int16_t* zz);
// The inverse transform of a block given in scan order (inverse[i] the scan
// position of natural position i); false, touching nothing, as idct.
bool idct_scan(const int16_t* zz, const uint8_t* inverse, uint8_t* out, int stride);

} // namespace rtjpeg_avx2
