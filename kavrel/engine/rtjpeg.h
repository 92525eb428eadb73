// RTjpeg: the engine's intra-frame block codec with conditional block
// replenishment, serving the grey and 4:2:0 colour frame-sequence subtypes.
#pragma once

#include <cstddef>
#include <cstdint>

// The 512-byte table block holds 128 little-endian 32-bit dequantisation
// values, luminance then chrominance.
inline constexpr int rtjpeg_table_bytes = 512;

void rtjpeg_setup_encoder(uint8_t* table_block, int width, int height, int q);
// Clears the reference frame the coder compares with; false when the memory
// for it cannot be had (the coder keeps no reference then).
[[nodiscard]] bool rtjpeg_reset_reference();
// The most a frame stream of this size can take: 64 bytes a block, edge
// blocks counted whole.
std::size_t rtjpeg_max_stream_bytes(int width, int height, bool colour);
int rtjpeg_encode_grey(uint8_t* out, const uint8_t* plane, int mask);
int rtjpeg_encode_yuv(uint8_t* out, const uint8_t* packed, int lmask, int cmask);

void rtjpeg_setup_decoder(const uint8_t* table_block, int width, int height);
// Both decoders read at most len bytes and return how many they used; a
// stream that ends inside a block leaves that block and the rest untouched.
size_t rtjpeg_decode_grey(const uint8_t* stream, size_t len, uint8_t* out);
size_t rtjpeg_decode_yuv420(const uint8_t* stream, size_t len, uint8_t* out);

// The writer's quality 0..200 as codec quality and change mask.
int rtjpeg_quality(int writer_q);
int rtjpeg_mask(int writer_q);

// The transforms come in a scalar form (level 0) and vector forms chosen at
// run time (the best the processor has); every level gives the same bytes.
int rtjpeg_best_vector_level();
void rtjpeg_use_vector_level(int level);

// Seen by the tests: the 8-bit counts of the current tables, and the two
// transforms on one block in natural order.
void rtjpeg_eight_bit_counts(int& luma, int& chroma);
void rtjpeg_fdct(const uint8_t* samples, int step, int stride, int16_t* coef);
void rtjpeg_idct(const int16_t* coef, uint8_t* out, int stride);
