// SSSE3 forms of the RGB swap, of RGB to packed 4:2:2 and to grey, and of
// packed 4:2:2 to RGB. The products are the tables' own, 16-bit fixed point summed in 32 bits, so
// every byte equals what the table sweep gives.
#include "colour_simd.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace colour::simd {

// Converts pixels in 128-bit steps and returns how many were done, so the caller finishes the rest
// by its own means. The processor check has to come first, because the kernels run SSSE3
// instructions without testing for them. RGB input passes through load8, which widens the bytes to
// 16-bit lanes, and luma8, which weighs them into Y; the grey and 4:2:2 forms share both. No state
// is kept between calls. On other processors the check answers false and each conversion returns
// 0.
bool available() {
    return __builtin_cpu_supports("ssse3");
}

__attribute__((target("ssse3"))) std::size_t swap_rb(const uint8_t* src, uint8_t* dst,
                                                     std::size_t pixels) {
    // Five pixels per 16 bytes; the 16th byte is the next pixel's first,
    // written unchanged here and rewritten by the next step or the tail.
    const __m128i mask = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    std::size_t i = 0;
    // A step loads and stores 16 bytes but advances only 15, so a sixth pixel must exist for the
    // last byte to stay inside both buffers. With 11 pixels, steps start at 0 and 5 and the answer
    // is 10; with 10 pixels only the first step runs and the answer is 5.
    for (; i + 6 <= pixels; i += 5) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * i), _mm_shuffle_epi8(v, mask));
    }
    return i;
}

// The helpers carry the same target as the functions that call them, since a forced inline needs a
// caller with the same instruction set.
#define SSSE3_INLINE __attribute__((target("ssse3"), always_inline)) static inline

// Red, green and blue of eight pixels (24 bytes) in 16-bit lanes.
SSSE3_INLINE void load8(const uint8_t* p, bool swapped, __m128i& r, __m128i& g, __m128i& b) {
    // A shuffle index with its top bit set writes a zero byte, which here becomes the high half of
    // each widened lane.
    const char z = -1;
    // Of the 24 bytes, 0, 3 and so on to 15 lie in lo and fill lanes 0 to 5; bytes 18 and 21 are
    // bytes 2 and 5 of hi and fill lanes 6 and 7. Each mask of a pair writes zero where the other
    // writes a value, so an OR joins them.
    const __m128i first_lo = _mm_setr_epi8(0, z, 3, z, 6, z, 9, z, 12, z, 15, z, z, z, z, z);
    const __m128i first_hi = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, z, 2, z, 5, z);
    const __m128i green_lo = _mm_setr_epi8(1, z, 4, z, 7, z, 10, z, 13, z, z, z, z, z, z, z);
    const __m128i green_hi = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, 0, z, 3, z, 6, z);
    const __m128i third_lo = _mm_setr_epi8(2, z, 5, z, 8, z, 11, z, 14, z, z, z, z, z, z, z);
    const __m128i third_hi = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, 1, z, 4, z, 7, z);
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Loading only 8 bytes here ends the read at byte 24, exactly the eight pixels the loops have
    // checked for.
    __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
    __m128i a = _mm_or_si128(_mm_shuffle_epi8(lo, first_lo), _mm_shuffle_epi8(hi, first_hi));
    g = _mm_or_si128(_mm_shuffle_epi8(lo, green_lo), _mm_shuffle_epi8(hi, green_hi));
    __m128i c = _mm_or_si128(_mm_shuffle_epi8(lo, third_lo), _mm_shuffle_epi8(hi, third_hi));
    r = swapped ? c : a;
    b = swapped ? a : c;
}

// Y of eight pixels in 16-bit lanes.
SSSE3_INLINE __m128i luma8(__m128i r, __m128i g, __m128i b) {
    // 38470 does not fit in 16 bits: g × 38470 = g × (38470 - 65536) + (g << 16).
    const __m128i y_rg = _mm_setr_epi16(19595, -27066, 19595, -27066, 19595, -27066, 19595, -27066);
    // Blue is paired with zero because the multiply-add takes two factors per 32-bit sum. The
    // three weights, 19595, 38470 and 7471, add up to 65536, so grey input keeps its value: white
    // gives 255 × 65536 + 32768, which shifts down to 255.
    const __m128i y_b0 = _mm_setr_epi16(7471, 0, 7471, 0, 7471, 0, 7471, 0);
    const __m128i y_add = _mm_set1_epi32(32768);
    const __m128i zero = _mm_setzero_si128();
    __m128i rg_l = _mm_unpacklo_epi16(r, g), rg_h = _mm_unpackhi_epi16(r, g);
    __m128i y_l =
        _mm_add_epi32(_mm_madd_epi16(rg_l, y_rg), _mm_slli_epi32(_mm_unpacklo_epi16(g, zero), 16));
    __m128i y_h =
        _mm_add_epi32(_mm_madd_epi16(rg_h, y_rg), _mm_slli_epi32(_mm_unpackhi_epi16(g, zero), 16));
    y_l = _mm_add_epi32(y_l, _mm_madd_epi16(_mm_unpacklo_epi16(b, zero), y_b0));
    y_h = _mm_add_epi32(y_h, _mm_madd_epi16(_mm_unpackhi_epi16(b, zero), y_b0));
    y_l = _mm_srai_epi32(_mm_add_epi32(y_l, y_add), 16);
    y_h = _mm_srai_epi32(_mm_add_epi32(y_h, y_add), 16);
    return _mm_packs_epi32(y_l, y_h);
}

__attribute__((target("ssse3"))) std::size_t rgb_to_grey(const uint8_t* src, uint8_t* dst,
                                                         std::size_t pixels, bool swapped) {
    std::size_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        __m128i r, g, b;
        load8(src + 3 * i, swapped, r, g, b);
        __m128i y16 = luma8(r, g, b);
        // The pack needs two operands but only eight results are wanted, so the vector is packed
        // with itself and the low half stored.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(y16, y16));
    }
    return i;
}

__attribute__((target("ssse3"))) std::size_t rgb_to_yuyv(const uint8_t* src, uint8_t* dst,
                                                         std::size_t pixels, bool swapped) {
    const __m128i u_rg =
        _mm_setr_epi16(-11059, -21709, -11059, -21709, -11059, -21709, -11059, -21709);
    const __m128i v_gb = _mm_setr_epi16(-27439, -5329, -27439, -5329, -27439, -5329, -27439, -5329);
    // This is 128 × 65536 + 32767, the chroma offset plus one less than a half. Pure blue gives
    // 255 × 32768 + 8421375 = 16777215, which shifts down to 255; a full half would make it 256
    // and spill out of the byte.
    const __m128i uv_add = _mm_set1_epi32(8421375);
    const __m128i even = _mm_setr_epi16(-1, 0, -1, 0, -1, 0, -1, 0);

    std::size_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        __m128i r, g, b;
        load8(src + 3 * i, swapped, r, g, b);
        __m128i y16 = luma8(r, g, b);

        // U and V of each pair's first pixel: the even 16-bit lanes, which
        // are already the low halves of 32-bit lanes.
        __m128i r_e = _mm_and_si128(r, even), g_e = _mm_and_si128(g, even);
        __m128i b_e = _mm_and_si128(b, even);
        // The weight 32768 is too large for a signed 16-bit factor, so blue is shifted left by 15
        // instead, and red likewise for V.
        __m128i u = _mm_add_epi32(_mm_madd_epi16(_mm_or_si128(r_e, _mm_slli_epi32(g_e, 16)), u_rg),
                                  _mm_slli_epi32(b_e, 15));
        __m128i v = _mm_add_epi32(_mm_madd_epi16(_mm_or_si128(g_e, _mm_slli_epi32(b_e, 16)), v_gb),
                                  _mm_slli_epi32(r_e, 15));
        u = _mm_srai_epi32(_mm_add_epi32(u, uv_add), 16);
        v = _mm_srai_epi32(_mm_add_epi32(v, uv_add), 16);
        // Both sums stay within 0 to 255 after the shift, so u has no sign bits in its upper half
        // and V can be placed there with an OR.
        __m128i uv = _mm_or_si128(u, _mm_slli_epi32(v, 16));
        // Interleaving the Y bytes with the alternating U and V bytes gives the order Y U Y V.
        __m128i out = _mm_unpacklo_epi8(_mm_packus_epi16(y16, y16), _mm_packus_epi16(uv, uv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), out);
    }
    return i;
}

__attribute__((target("ssse3"))) std::size_t yuyv_to_rgb(const uint8_t* src, uint8_t* dst,
                                                         std::size_t pixels, bool swapped) {
    // The YUV-to-RGB factors above 16 bits split off whole multiples of
    // 65536: 91881 = 65536 + 26345, 116130 = 2 × 65536 - 14942 and
    // -46802 = -65536 + 18734; the split-off parts add x, 2x and -x exactly.
    const char z = -1;
    const __m128i y_mask = _mm_setr_epi8(0, z, 2, z, 4, z, 6, z, 8, z, 10, z, 12, z, 14, z);
    // Each U byte is repeated for the two pixels that share it, and the V mask does the same.
    const __m128i u_mask = _mm_setr_epi8(1, z, 1, z, 5, z, 5, z, 9, z, 9, z, 13, z, 13, z);
    const __m128i v_mask = _mm_setr_epi8(3, z, 3, z, 7, z, 7, z, 11, z, 11, z, 15, z, 15, z);
    // The second factor meets the constant 2, and 2 × 16384 = 32768 is the rounding half, so red
    // and blue need no separate addend. Green uses both places for U and V and is given the half
    // through add.
    const __m128i r_k = _mm_setr_epi16(26345, 16384, 26345, 16384, 26345, 16384, 26345, 16384);
    const __m128i b_k = _mm_setr_epi16(-14942, 16384, -14942, 16384, -14942, 16384, -14942, 16384);
    const __m128i g_k = _mm_setr_epi16(-22554, 18734, -22554, 18734, -22554, 18734, -22554, 18734);
    const __m128i half = _mm_set1_epi32(32768);
    const __m128i two = _mm_set1_epi16(2);
    const __m128i bias = _mm_set1_epi16(128);
    // The interleaved first and green bytes are spread out with every third place left zero for
    // the third colour. Sixteen output bytes end on the first colour of the sixth pixel, so the hi
    // masks start with its green.
    const __m128i lo_a = _mm_setr_epi8(0, 1, z, 2, 3, z, 4, 5, z, 6, 7, z, 8, 9, z, 10);
    const __m128i lo_b = _mm_setr_epi8(z, z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z);
    const __m128i hi_a = _mm_setr_epi8(11, z, 12, 13, z, 14, 15, z, z, z, z, z, z, z, z, z);
    const __m128i hi_b = _mm_setr_epi8(z, 5, z, z, 6, z, z, 7, z, z, z, z, z, z, z, z);

    std::size_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
        __m128i y = _mm_shuffle_epi8(in, y_mask);
        __m128i xu = _mm_sub_epi16(_mm_shuffle_epi8(in, u_mask), bias);
        __m128i xv = _mm_sub_epi16(_mm_shuffle_epi8(in, v_mask), bias);

        auto high16 = [](__m128i a, __m128i b, __m128i k, __m128i add) {
            __m128i l = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), k), add);
            __m128i h = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), k), add);
            return _mm_packs_epi32(_mm_srai_epi32(l, 16), _mm_srai_epi32(h, 16));
        };
        const __m128i none = _mm_setzero_si128();
        // For V = 255, xv is 127 and the product part is (26345 × 127 + 32768) >> 16 = 51, so red
        // is y + 178, the same as with the full factor 91881.
        __m128i r = _mm_add_epi16(_mm_add_epi16(y, xv), high16(xv, two, r_k, none));
        __m128i b =
            _mm_add_epi16(_mm_add_epi16(y, _mm_add_epi16(xu, xu)), high16(xu, two, b_k, none));
        __m128i g = _mm_add_epi16(_mm_sub_epi16(y, xv), high16(xu, xv, g_k, half));

        // Sums may leave the byte range until this pack clamps them: y = 100 with that red offset
        // makes 278 and is stored as 255.
        __m128i r8 = _mm_packus_epi16(r, r), g8 = _mm_packus_epi16(g, g);
        __m128i b8 = _mm_packus_epi16(b, b);
        __m128i first = swapped ? b8 : r8, third = swapped ? r8 : b8;
        __m128i ab = _mm_unpacklo_epi8(first, g8);
        __m128i out0 = _mm_or_si128(_mm_shuffle_epi8(ab, lo_a), _mm_shuffle_epi8(third, lo_b));
        __m128i out1 = _mm_or_si128(_mm_shuffle_epi8(ab, hi_a), _mm_shuffle_epi8(third, hi_b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * i), out0);
        // Storing 8 bytes after the first 16 keeps the step to the 24 bytes of its own pixels.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 3 * i + 16), out1);
    }
    return i;
}

} // namespace colour::simd

#else

namespace colour::simd {
bool available() {
    return false;
}
// Answering 0 leaves the whole run to the caller, as if it were all tail.
std::size_t swap_rb(const uint8_t*, uint8_t*, std::size_t) {
    return 0;
}
std::size_t rgb_to_yuyv(const uint8_t*, uint8_t*, std::size_t, bool) {
    return 0;
}
std::size_t rgb_to_grey(const uint8_t*, uint8_t*, std::size_t, bool) {
    return 0;
}
std::size_t yuyv_to_rgb(const uint8_t*, uint8_t*, std::size_t, bool) {
    return 0;
}
} // namespace colour::simd

#endif
