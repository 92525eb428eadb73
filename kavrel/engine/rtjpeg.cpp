// RTjpeg encoder and decoder: AAN transforms in integer arithmetic, scaled
// JPEG quantisation, and the byte block code with zero runs.
#include "rtjpeg.h"

#include "rtjpeg_vector.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int luma_table[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};

constexpr int chroma_table[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                  24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

constexpr int scan[64] = {0,  8,  1,  2,  9,  16, 24, 17, 10, 3,  4,  11, 18, 25, 32, 40,
                          33, 26, 19, 12, 5,  6,  13, 20, 27, 34, 41, 48, 56, 49, 42, 35,
                          28, 21, 14, 7,  15, 22, 29, 36, 43, 50, 57, 58, 51, 44, 37, 30,
                          23, 31, 38, 45, 52, 59, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63};

constexpr uint64_t aan[64] = {
    4294967296, 5957222912, 5611718144, 5050464768, 4294967296, 3374581504, 2324432128, 1184891264,
    5957222912, 8263040512, 7783580160, 7005009920, 5957222912, 4680582144, 3224107520, 1643641088,
    5611718144, 7783580160, 7331904512, 6598688768, 5611718144, 4408998912, 3036936960, 1548224000,
    5050464768, 7005009920, 6598688768, 5938608128, 5050464768, 3968072960, 2733115392, 1393296000,
    4294967296, 5957222912, 5611718144, 5050464768, 4294967296, 3374581504, 2324432128, 1184891264,
    3374581504, 4680582144, 4408998912, 3968072960, 3374581504, 2651326208, 1826357504, 931136000,
    2324432128, 3224107520, 3036936960, 2733115392, 2324432128, 1826357504, 1258030336, 641204288,
    1184891264, 1643641088, 1548224000, 1393296000, 1184891264, 931136000,  641204288,  326894240};

struct Codec {
    int width = 0, height = 0;
    int32_t lquant[64]{}, cquant[64]{};
    // The same multipliers in 16 bits, when all of them fit (the vector
    // quantiser then takes twice the lanes); null when one does not.
    alignas(32) int16_t lquant16[64]{}, cquant16[64]{};
    const int16_t *lnarrow = nullptr, *cnarrow = nullptr;
    uint32_t ldequant[64]{}, cdequant[64]{};
    // The decoder's values in scan order.
    uint32_t lscan[64]{}, cscan[64]{};
    // Their low 16 bits, which are all a product's low 16 bits depend on.
    alignas(64) int16_t lscan16[64]{}, cscan16[64]{};
    int lcount = 0, ccount = 0;
    std::vector<int16_t> reference;
};
// A pmm to pmm conversion decodes and encodes in the same pass, each with
// its own tables and size.
Codec enc, dec;
const Codec* last_setup = &enc;

int blocks(int n) {
    return (n + 7) / 8;
}

// A block that reaches past the picture's edge is coded from its inside
// samples, the last column and line repeated to fill the 8 x 8.
// A chroma plane's side: half the picture's, rounded up.
int chroma_size(int n) {
    return (n + 1) / 2;
}

void edge_block(const uint8_t* src, int step, int stride, int cols, int rows, uint8_t* block) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            block[8 * r + c] = src[std::min(r, rows - 1) * stride + std::min(c, cols - 1) * step];
}

void fdct_at(const uint8_t* src, int step, int stride, int cols, int rows, int16_t* coef) {
    if (cols >= 8 && rows >= 8) return rtjpeg_fdct(src, step, stride, coef);
    uint8_t block[64];
    edge_block(src, step, stride, cols, rows, block);
    rtjpeg_fdct(block, 1, 8, coef);
}

int eight_bit_count(const uint32_t* d) {
    int p = 1;
    while (p < 63 && d[scan[p]] <= 8)
        ++p;
    return p - 1;
}

void encoder_table(const int* k, int q, int32_t* m, uint32_t* d) {
    for (int i = 0; i < 64; ++i) {
        uint64_t t = ((uint64_t(q) << 25) / (uint64_t(k[i]) << 16)) / 8;
        if (t == 0) t = 1;
        d[i] = uint32_t(65536 / (8 * t));
        uint64_t mi = (65536 / d[i]) / 8;
        m[i] = int32_t((mi << 32) / aan[i]);
    }
}

const int16_t* narrow_table(const int32_t* m, int16_t* m16) {
    for (int i = 0; i < 64; ++i) {
        if (m[i] < 0 || m[i] > 32767) return nullptr;
        m16[i] = int16_t(m[i]);
    }
    return m16;
}

void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint32_t get_le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One 8-point forward pass over x[0], x[s], ...; the row pass keeps the
// work values, the column pass rounds them to coefficients.
template <bool Final, typename In, typename Out>
void fdct_pass(const In* x, int s, Out* y, int ys) {
    int32_t x0 = x[0], x1 = x[s], x2 = x[2 * s], x3 = x[3 * s];
    int32_t x4 = x[4 * s], x5 = x[5 * s], x6 = x[6 * s], x7 = x[7 * s];
    int32_t t0 = x0 + x7, t7 = x0 - x7, t1 = x1 + x6, t6 = x1 - x6;
    int32_t t2 = x2 + x5, t5 = x2 - x5, t3 = x3 + x4, t4 = x3 - x4;
    int32_t e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
    int32_t z1 = (e12 + e13) * 181;
    int32_t o10 = t4 + t5, o11 = t5 + t6, o12 = t6 + t7;
    int32_t z5 = (o10 - o12) * 98;
    int32_t z2 = o10 * 139 + z5, z4 = o12 * 334 + z5, z3 = o11 * 181;
    int32_t z11 = t7 * 256 + z3, z13 = t7 * 256 - z3;
    if constexpr (Final) {
        y[0] = Out((e10 + e11 + 128) >> 8);
        y[4 * ys] = Out((e10 - e11 + 128) >> 8);
        y[2 * ys] = Out((e13 * 256 + z1 + 32768) >> 16);
        y[6 * ys] = Out((e13 * 256 - z1 + 32768) >> 16);
        y[5 * ys] = Out((z13 + z2 + 32768) >> 16);
        y[3 * ys] = Out((z13 - z2 + 32768) >> 16);
        y[1 * ys] = Out((z11 + z4 + 32768) >> 16);
        y[7 * ys] = Out((z11 - z4 + 32768) >> 16);
    } else {
        y[0] = (e10 + e11) * 256;
        y[4 * ys] = (e10 - e11) * 256;
        y[2 * ys] = e13 * 256 + z1;
        y[6 * ys] = e13 * 256 - z1;
        y[5 * ys] = z13 + z2;
        y[3 * ys] = z13 - z2;
        y[1 * ys] = z11 + z4;
        y[7 * ys] = z11 - z4;
    }
}

// Wide enough that a hostile stream cannot overflow; for every stream the
// encoder makes, the same values as 32-bit arithmetic.
int64_t mul(int64_t x, int64_t k) {
    return (x * k + 128) >> 8;
}

// One 8-point inverse pass; w receives the eight outputs in order.
template <typename In> void idct_pass(const In* i, int s, int64_t* w) {
    int64_t i0 = i[0], i8 = i[s], i16 = i[2 * s], i24 = i[3 * s];
    int64_t i32 = i[4 * s], i40 = i[5 * s], i48 = i[6 * s], i56 = i[7 * s];
    int64_t t10 = i0 + i32, t11 = i0 - i32, t13 = i16 + i48;
    int64_t t12 = mul(i16 - i48, 362) - t13;
    int64_t p0 = t10 + t13, p3 = t10 - t13, p1 = t11 + t12, p2 = t11 - t12;
    int64_t z13 = i40 + i24, z10 = i40 - i24, z11 = i8 + i56, z12 = i8 - i56;
    int64_t p7 = z11 + z13;
    int64_t s11 = mul(z11 - z13, 362);
    int64_t z5 = mul(z10 + z12, 473);
    int64_t s10 = mul(z12, 277) - z5;
    int64_t s12 = mul(-z10, 669) + z5;
    int64_t p6 = s12 - p7, p5 = s11 - p6, p4 = s10 + p5;
    w[0] = p0 + p7;
    w[7] = p0 - p7;
    w[1] = p1 + p6;
    w[6] = p1 - p6;
    w[2] = p2 + p5;
    w[5] = p2 - p5;
    w[4] = p3 + p4;
    w[3] = p3 - p4;
}

// 0 the scalar forms, 1 the AVX2 ones, 2 these with AVX-512's permutes.
int vector_level = -1;

int chosen_level() {
    if (vector_level < 0) vector_level = rtjpeg_best_vector_level();
    return vector_level;
}

// m16: m in 16 bits, or null.
bool quantise(int16_t* coef, const int32_t* m, const int16_t* m16, const int16_t* ref, int mask) {
    if (chosen_level() >= 1 && m16 && mask >= -32768 && mask <= 32766)
        return rtjpeg_avx2::quantise16(coef, m16, ref, mask);
    if (chosen_level() >= 1) return rtjpeg_avx2::quantise(coef, m, ref, mask);
    for (int i = 0; i < 64; ++i)
        coef[i] = int16_t((coef[i] * m[i] + 32767) >> 16);
    bool changed = false;
    for (int i = 0; i < 64 && !changed; ++i)
        changed = std::abs(coef[i] - ref[i]) > mask;
    return changed;
}

const std::array<uint8_t, 64> scan_order = [] {
    std::array<uint8_t, 64> o{};
    for (int p = 0; p < 64; ++p)
        o[std::size_t(p)] = uint8_t(scan[p]);
    return o;
}();

// The quantised block in scan order with its non-zero mask; false (an
// unchanged block) when no coefficient moved more than mask from the
// reference, which is updated otherwise.
bool scan_block(int16_t* coef, const int32_t* m, const int16_t* m16, int16_t* ref, int mask,
                int16_t* zz, uint64_t& nonzero) {
    if (chosen_level() >= 2)
        return rtjpeg_avx2::quantise_scan(coef, m, ref, mask, scan_order.data(), zz, nonzero);
    if (chosen_level() >= 1 && m16 && mask >= -32768 && mask <= 32766)
        return rtjpeg_avx2::quantise_scan16(coef, m16, ref, mask, scan_order.data(), zz, nonzero);
    if (!quantise(coef, m, m16, ref, mask)) return false;
    std::memcpy(ref, coef, 64 * sizeof(int16_t));
    for (int p = 0; p < 64; ++p)
        zz[p] = coef[scan[p]];
    nonzero = 0;
    if (chosen_level() >= 1) {
        nonzero = rtjpeg_avx2::nonzero_mask(zz);
    } else {
        for (int p = 0; p < 64; ++p)
            nonzero |= uint64_t(zz[p] != 0) << p;
    }
    return true;
}

// Quantises, tests against the reference and packs one block.
int code_block(uint8_t* out, int16_t* coef, const int32_t* m, const int16_t* m16, int count,
               int16_t* ref, int mask) {
    alignas(64) int16_t zz[64];
    uint64_t nonzero = 0;
    if (!scan_block(coef, m, m16, ref, mask, zz, nonzero)) {
        out[0] = 255;
        return 1;
    }
    int n = 0;
    out[n++] = uint8_t(std::clamp<int>(zz[0], 0, 254));
    int p = 1;
    for (; p <= count; ++p)
        out[n++] = uint8_t(int8_t(std::clamp<int>(zz[p], -128, 127)));
    // Each run of zeros is one byte; the runs are found from the mask.
    while (p < 64) {
        uint64_t rest = nonzero >> p;
        if (rest == 0) {
            out[n++] = uint8_t(63 + 64 - p);
            break;
        }
        int run = __builtin_ctzll(rest);
        if (run > 0) {
            out[n++] = uint8_t(63 + run);
            p += run;
        }
        out[n++] = uint8_t(int8_t(std::clamp<int>(zz[p], -64, 63)));
        ++p;
    }
    return n;
}

const std::array<uint8_t, 64> scan_inverse = [] {
    std::array<uint8_t, 64> o{};
    for (int p = 0; p < 64; ++p)
        o[std::size_t(scan[p])] = uint8_t(p);
    return o;
}();

// The coded part of a block from scan position pos on: a signed byte each,
// a byte above 63 a run of zeros; store takes each coefficient's scan
// position and value. False when the stream ends inside the block.
template <typename Store>
bool decode_coded(const uint8_t*& p, const uint8_t* end, int pos, const uint32_t* ds, Store store) {
    while (pos < 64) {
        if (p >= end) return false;
        int b = int8_t(*p++); // NOLINT(bugprone-signed-char-misuse): coefficients are signed bytes
        if (b > 63) {
            pos += b - 63;
        } else {
            store(pos, int16_t(uint32_t(b) * ds[pos]));
            ++pos;
        }
    }
    return true;
}

// Without the wide permutes the coefficients go straight to their natural
// places: no block in scan order to reorder after.
bool decode_natural(const uint8_t*& in, const uint8_t* end, const uint32_t* ds, int count,
                    uint8_t* out, int stride) {
    const uint8_t* p = in;
    alignas(32) int16_t coef[64] = {};
    coef[0] = int16_t(uint32_t(p[0]) * ds[0]);
    for (int pos = 1; pos <= count; ++pos)
        coef[scan[pos]] = int16_t(uint32_t(int32_t(int8_t(p[pos]))) * ds[pos]);
    p += count + 1;
    if (!decode_coded(p, end, count + 1, ds, [&](int pos, int16_t v) { coef[scan[pos]] = v; }))
        return false;
    in = p;
    rtjpeg_idct(coef, out, stride);
    return true;
}

// Decodes one block code; false when the stream ends inside it. The
// dequantisation values come in scan order, also as their low 16 bits.
// The block is gathered in scan order: its fixed part (the DC and the
// 8-bit coefficients) at once, the coded part after it code by code.
bool decode_block(const uint8_t*& in, const uint8_t* end, const uint32_t* ds, const int16_t* d16,
                  int count, uint8_t* out, int stride) {
    if (in >= end) return false;
    if (*in == 255) {
        ++in;
        return true;
    }
    const uint8_t* p = in;
    if (end - p < count + 1) return false;
    if (chosen_level() < 2) return decode_natural(in, end, ds, count, out, stride);
    alignas(64) int16_t zz[64] = {};
    rtjpeg_avx2::dequantise_head(p, count, d16, zz);
    p += count + 1;
    if (!decode_coded(p, end, count + 1, ds, [&](int pos, int16_t v) { zz[pos] = v; }))
        return false;
    in = p;
    if (rtjpeg_avx2::idct_scan(zz, scan_inverse.data(), out, stride)) return true;
    int16_t coef[64];
    for (int q = 0; q < 64; ++q)
        coef[scan[q]] = zz[q];
    rtjpeg_idct(coef, out, stride);
    return true;
}

bool decode_plane(const uint8_t*& in, const uint8_t* end, uint8_t* out, int w, int h,
                  const uint32_t* d, const int16_t* d16, int count) {
    for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w; x += 8) {
            uint8_t* at = out + y * w + x;
            int cols = std::min(8, w - x), rows = std::min(8, h - y);
            if (cols == 8 && rows == 8) {
                if (!decode_block(in, end, d, d16, count, at, w)) return false;
                continue;
            }
            // Only the inside of an edge block is the picture's; the rest
            // of the output keeps what it held, as for an unchanged block.
            uint8_t block[64];
            for (int r = 0; r < rows; ++r)
                std::memcpy(block + 8 * r, at + r * w, std::size_t(cols));
            if (!decode_block(in, end, d, d16, count, block, 8)) return false;
            for (int r = 0; r < rows; ++r)
                std::memcpy(at + r * w, block + 8 * r, std::size_t(cols));
        }
    return true;
}

} // namespace

int rtjpeg_quality(int q) {
    int a = q == 0 ? 0 : ((q - 1) % 100) + 1;
    if (a > 75) return 255;
    if (a <= 49) return 128 * a / 50;
    return (a - 50) * 127 / 25 + 128;
}

int rtjpeg_mask(int q) {
    return 6 / (q / 100 + 1);
}

void rtjpeg_setup_encoder(uint8_t* table_block, int width, int height, int q) {
    Codec& codec = enc;
    last_setup = &enc;
    codec.width = width;
    codec.height = height;
    encoder_table(luma_table, q, codec.lquant, codec.ldequant);
    encoder_table(chroma_table, q, codec.cquant, codec.cdequant);
    codec.lnarrow = narrow_table(codec.lquant, codec.lquant16);
    codec.cnarrow = narrow_table(codec.cquant, codec.cquant16);
    codec.lcount = eight_bit_count(codec.ldequant);
    codec.ccount = eight_bit_count(codec.cdequant);
    for (int i = 0; i < 64; ++i) {
        put_le32(table_block + 4 * i, codec.ldequant[i]);
        put_le32(table_block + 256 + 4 * i, codec.cdequant[i]);
    }
}

std::size_t rtjpeg_max_stream_bytes(int width, int height, bool colour) {
    std::size_t n = std::size_t(blocks(width)) * std::size_t(blocks(height));
    if (colour)
        n += 2 * std::size_t(blocks(chroma_size(width))) * std::size_t(blocks(chroma_size(height)));
    return 64 * n;
}

bool rtjpeg_reset_reference() {
    try {
        enc.reference.assign(rtjpeg_max_stream_bytes(enc.width, enc.height, true), 0);
        return true;
    } catch (const std::bad_alloc&) {
        enc.reference.clear();
        return false;
    }
}

int rtjpeg_best_vector_level() {
    if (!rtjpeg_avx2::available()) return 0;
    return rtjpeg_avx2::avx512_available() ? 2 : 1;
}

void rtjpeg_use_vector_level(int level) {
    vector_level = std::clamp(level, 0, rtjpeg_best_vector_level());
}

void rtjpeg_fdct(const uint8_t* samples, int step, int stride, int16_t* coef) {
    if (chosen_level() >= 1) return rtjpeg_avx2::fdct(samples, step, stride, coef);
    int32_t work[64];
    for (int r = 0; r < 8; ++r)
        fdct_pass<false>(samples + r * stride, step, work + 8 * r, 1);
    for (int c = 0; c < 8; ++c)
        fdct_pass<true>(work + c, 8, coef + c, 8);
}

void rtjpeg_idct(const int16_t* coef, uint8_t* out, int stride) {
    if (chosen_level() >= 1 && rtjpeg_avx2::idct(coef, out, stride)) return;
    int64_t work[64];
    for (int c = 0; c < 8; ++c) {
        const int16_t* col = coef + c;
        bool flat = true;
        for (int r = 1; r < 8 && flat; ++r)
            flat = col[8 * r] == 0;
        int64_t w[8];
        if (flat)
            std::fill(w, w + 8, int64_t(col[0]));
        else
            idct_pass(col, 8, w);
        for (int r = 0; r < 8; ++r)
            work[8 * r + c] = w[r];
    }
    for (int r = 0; r < 8; ++r) {
        int64_t w[8];
        idct_pass(work + 8 * r, 1, w);
        for (int c = 0; c < 8; ++c)
            out[r * stride + c] = uint8_t(std::clamp<int64_t>((w[c] + 4) >> 3, 16, 235));
    }
}

int rtjpeg_encode_grey(uint8_t* out, const uint8_t* plane, int mask) {
    const Codec& codec = enc;
    int n = 0;
    int16_t* ref = enc.reference.data();
    const int w = codec.width, h = codec.height;
    for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w; x += 8, ref += 64) {
            int16_t coef[64];
            fdct_at(plane + y * w + x, 1, w, w - x, h - y, coef);
            n += code_block(out + n, coef, codec.lquant, codec.lnarrow, codec.lcount, ref, mask);
        }
    return n;
}

int rtjpeg_encode_yuv(uint8_t* out, const uint8_t* packed, int lmask, int cmask) {
    const Codec& codec = enc;
    int n = 0;
    int16_t* ref = enc.reference.data();
    const int w = codec.width, h = codec.height;
    for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w; x += 8, ref += 64) {
            int16_t coef[64];
            fdct_at(packed + 2 * (y * w + x), 2, 2 * w, w - x, h - y, coef);
            n += code_block(out + n, coef, codec.lquant, codec.lnarrow, codec.lcount, ref, lmask);
        }
    // The chroma planes take every second row and are rounded up, as the
    // decoder's are: an odd last column or row has its own colours. The
    // half pair at an odd width holds a u but no v, which takes the v
    // before it.
    const int cw = chroma_size(w), ch = chroma_size(h);
    for (int offset : {1, 3}) {
        const int have = offset == 1 ? cw : w / 2;
        for (int y = 0; y < ch; y += 8)
            for (int x = 0; x < cw; x += 8, ref += 64) {
                int16_t coef[64];
                static const uint8_t grey = 128;
                int from = std::min(x, have - 1);
                if (have < 1)
                    fdct_at(&grey, 0, 0, 1, 1, coef);
                else
                    fdct_at(packed + 4 * (y * w + from) + offset, 4, 4 * w, have - from, ch - y,
                            coef);
                n += code_block(out + n, coef, codec.cquant, codec.cnarrow, codec.ccount, ref,
                                cmask);
            }
    }
    return n;
}

void rtjpeg_setup_decoder(const uint8_t* table_block, int width, int height) {
    Codec& codec = dec;
    last_setup = &dec;
    codec.width = width;
    codec.height = height;
    for (int i = 0; i < 64; ++i) {
        codec.ldequant[i] = get_le32(table_block + 4 * i);
        codec.cdequant[i] = get_le32(table_block + 256 + 4 * i);
    }
    codec.lcount = eight_bit_count(codec.ldequant);
    codec.ccount = eight_bit_count(codec.cdequant);
    for (int i = 0; i < 64; ++i) {
        codec.ldequant[i] = uint32_t((uint64_t(codec.ldequant[i]) * aan[i]) >> 32);
        codec.cdequant[i] = uint32_t((uint64_t(codec.cdequant[i]) * aan[i]) >> 32);
    }
    for (int p = 0; p < 64; ++p) {
        codec.lscan[p] = codec.ldequant[scan[p]];
        codec.cscan[p] = codec.cdequant[scan[p]];
        codec.lscan16[p] = int16_t(uint16_t(codec.lscan[p]));
        codec.cscan16[p] = int16_t(uint16_t(codec.cscan[p]));
    }
}

size_t rtjpeg_decode_grey(const uint8_t* stream, size_t len, uint8_t* out) {
    const Codec& codec = dec;
    const uint8_t* in = stream;
    decode_plane(in, stream + len, out, codec.width, codec.height, codec.lscan, codec.lscan16,
                 codec.lcount);
    return size_t(in - stream);
}

size_t rtjpeg_decode_yuv420(const uint8_t* stream, size_t len, uint8_t* out) {
    const Codec& codec = dec;
    const uint8_t* in = stream;
    const uint8_t* end = stream + len;
    const int w = codec.width, h = codec.height;
    const int cw = chroma_size(w), ch = chroma_size(h);
    uint8_t* u = out + size_t(w) * h;
    uint8_t* v = u + size_t(cw) * ch;
    if (decode_plane(in, end, out, w, h, codec.lscan, codec.lscan16, codec.lcount) &&
        decode_plane(in, end, u, cw, ch, codec.cscan, codec.cscan16, codec.ccount))
        decode_plane(in, end, v, cw, ch, codec.cscan, codec.cscan16, codec.ccount);
    return size_t(in - stream);
}

void rtjpeg_eight_bit_counts(int& luma, int& chroma) {
    luma = last_setup->lcount;
    chroma = last_setup->ccount;
}
