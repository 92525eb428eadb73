// The AVX2 forms of RTjpeg's transforms (this file is compiled with -mavx2).
// Eight 32-bit lanes hold one row or column of a block; the arithmetic is
// the scalar form's, operation for operation.
#include "rtjpeg_vector.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// GCC 12 takes the deliberately undefined vectors inside its own AVX-512
// intrinsics for uninitialised values once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace rtjpeg_avx2 {
namespace {

using v8 = __m256i;

inline v8 add(v8 a, v8 b) {
    return _mm256_add_epi32(a, b);
}
inline v8 sub(v8 a, v8 b) {
    return _mm256_sub_epi32(a, b);
}
// Keeps the low 32 bits of each product, so the result is right only while the true product fits a
// signed 32-bit lane.
inline v8 mulk(v8 a, int k) {
    return _mm256_mullo_epi32(a, _mm256_set1_epi32(k));
}
// The shift is arithmetic: negative values round towards minus infinity, so -1 shifted by 8 stays
// -1. The rounding constants added before each shift count on this.
inline v8 sra(v8 a, int n) {
    return _mm256_srai_epi32(a, n);
}

// Unpacking works inside each 128-bit half, so after the two unpack stages u0 holds column 0 of
// rows 0..3 in its low half and column 4 in its high half, and u4 the same for rows 4..7. The
// closing permutes join matching halves: 0x20 the low ones for columns 0..3, 0x31 the high ones
// for columns 4..7.
[[gnu::always_inline]] inline void transpose(v8* r) {
    v8 t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    v8 t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    v8 t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    v8 t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    v8 u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    v8 u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    v8 u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    v8 u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// The forward 8-point pass without its final rounding (x[k] in, y[k] out).
// Both passes of the scalar form are this linear map, the second rounded
// at its end; the map is exact, so the order of the passes does not matter.
[[gnu::always_inline]] inline void fdct_pass(const v8* x, v8* y) {
    // Sums and differences of mirrored inputs split the work: the sums feed the even outputs, the
    // differences the odd ones.
    v8 t0 = add(x[0], x[7]), t7 = sub(x[0], x[7]), t1 = add(x[1], x[6]), t6 = sub(x[1], x[6]);
    v8 t2 = add(x[2], x[5]), t5 = sub(x[2], x[5]), t3 = add(x[3], x[4]), t4 = sub(x[3], x[4]);
    v8 e10 = add(t0, t3), e13 = sub(t0, t3), e11 = add(t1, t2), e12 = sub(t1, t2);
    v8 z1 = mulk(add(e12, e13), 181);
    v8 o10 = add(t4, t5), o11 = add(t5, t6), o12 = add(t6, t7);
    // The multipliers are in 256ths (181 is about 0.7071). z5 is shared by z2 and z4, so their
    // rotation takes three products instead of four.
    v8 z5 = mulk(sub(o10, o12), 98);
    v8 z2 = add(mulk(o10, 139), z5), z4 = add(mulk(o12, 334), z5), z3 = mulk(o11, 181);
    // Terms that meet a product without having a multiplier of their own are shifted up by 8, to
    // stand on the same 256-fold scale; y[0] and y[4] are shifted for the same reason. Each pass
    // therefore leaves its outputs 256 times too large, which fdct_at removes after the second
    // one.
    v8 t7s = _mm256_slli_epi32(t7, 8), e13s = _mm256_slli_epi32(e13, 8);
    v8 z11 = add(t7s, z3), z13 = sub(t7s, z3);
    y[0] = _mm256_slli_epi32(add(e10, e11), 8);
    y[4] = _mm256_slli_epi32(sub(e10, e11), 8);
    y[2] = add(e13s, z1);
    y[6] = sub(e13s, z1);
    y[5] = add(z13, z2);
    y[3] = sub(z13, z2);
    y[1] = add(z11, z4);
    y[7] = sub(z11, z4);
}

// Rounds the product by k/256 to the nearest integer, exact halves upwards: x = 3, k = 362 gives
// 1086 + 128 = 1214, and 1214 >> 8 = 4. As each product is rounded, the inverse passes are not
// exactly linear, and swapping them could change the low bits.
inline v8 mul(v8 x, int k) {
    return sra(add(mulk(x, k), _mm256_set1_epi32(128)), 8);
}

// The inverse 8-point pass (i[k] in, w[k] out).
[[gnu::always_inline]] inline void idct_pass(const v8* i, v8* w) {
    // The even half: p0..p3 come from coefficients 0, 2, 4 and 6 alone; the odd half below gives
    // p4..p7 from the other four.
    v8 t10 = add(i[0], i[4]), t11 = sub(i[0], i[4]), t13 = add(i[2], i[6]);
    v8 t12 = sub(mul(sub(i[2], i[6]), 362), t13);
    v8 p0 = add(t10, t13), p3 = sub(t10, t13), p1 = add(t11, t12), p2 = sub(t11, t12);
    v8 z13 = add(i[5], i[3]), z10 = sub(i[5], i[3]), z11 = add(i[1], i[7]), z12 = sub(i[1], i[7]);
    v8 p7 = add(z11, z13);
    v8 s11 = mul(sub(z11, z13), 362);
    v8 z5 = mul(add(z10, z12), 473);
    v8 s10 = sub(mul(z12, 277), z5);
    // z10 is negated before the product, not after, because halves round upwards: for z10 = 128,
    // mul(-128, 669) is -334, while -mul(128, 669) is -335.
    v8 s12 = add(mul(sub(_mm256_setzero_si256(), z10), 669), z5);
    // Each term needs the one before it: p6 uses p7, p5 uses p6 and p4 uses p5, so the order of
    // these declarations is fixed.
    v8 p6 = sub(s12, p7), p5 = sub(s11, p6), p4 = add(s10, p5);
    w[0] = add(p0, p7);
    w[7] = sub(p0, p7);
    w[1] = add(p1, p6);
    w[6] = sub(p1, p6);
    w[2] = add(p2, p5);
    w[5] = sub(p2, p5);
    // p4 enters with the opposite sign to p5..p7, so here the sum belongs to the later sample.
    // Following the pattern of the lines above would swap the two middle samples.
    w[4] = add(p3, p4);
    w[3] = sub(p3, p4);
}

// Widens eight samples lying step bytes apart to 32-bit lanes. Step is a compile-time constant, so
// the switch leaves one case in each instance; 0 stands for any other spacing and is the only case
// that uses the run-time step.
template <int Step> [[gnu::always_inline]] inline v8 load_row(const uint8_t* p, int step) {
    switch (Step) {
    case 1:
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    case 2: {
        // Bytes 0..14 only: the byte after the last sample may lie past
        // the frame.
        __m128i both = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 7)));
        // The second load starts at byte 7, so in the joined register byte 8 of the row sits at
        // index 9, byte 10 at 11, and so on. The first four samples keep their own indices 0, 2, 4
        // and 6.
        const __m128i pick =
            _mm_setr_epi8(0, 2, 4, 6, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1);
        return _mm256_cvtepu8_epi32(_mm_shuffle_epi8(both, pick));
    }
    case 4: {
        // The last sample's three following bytes may lie past the frame.
        const __m256i first7 = _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, -1, 0);
        v8 v = _mm256_maskload_epi32(reinterpret_cast<const int*>(p), first7);
        // The low byte of each little-endian lane is the sample; the and drops the three bytes
        // between samples. The eighth sample is then read as the single byte p[28].
        return _mm256_insert_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0xff)), p[28], 7);
    }
    default: {
        // The aligned load below requires this 32-byte alignment.
        alignas(32) int32_t v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = p[i * step];
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
    }
    }
}

// Two rows of eight 32-bit values as sixteen int16, keeping each value's
// low 16 bits as a conversion to int16_t does.
[[gnu::always_inline]] inline __m256i narrow(v8 a, v8 b) {
    // Sign-extending from bit 15 first keeps the pack from saturating: 40000 becomes -25536, as a
    // conversion to int16_t gives, instead of 32767.
    a = sra(_mm256_slli_epi32(a, 16), 16);
    b = sra(_mm256_slli_epi32(b, 16), 16);
    // The pack interleaves the halves as a-low, b-low, a-high, b-high; 0xd8 swaps the middle two
    // quarters, so all of a comes before b.
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xd8);
}

} // namespace

// The functions below execute AVX2 instructions, so they may be called only where this answers
// true.
bool available() {
    return __builtin_cpu_supports("avx2");
}

namespace {

// Runs the 8-point pass down the columns, transposes, runs it along the rows, rounds once and
// transposes back to natural order. For a flat block of 255 the first pass gives 8 * 255 * 256 =
// 522240 and the second 8 * 522240 * 256 = 1069547520, which still fits a signed 32-bit lane;
// after rounding the DC coefficient is 16320.
template <int Step> void fdct_at(const uint8_t* samples, int step, int stride, int16_t* coef) {
    v8 x[8], y[8];
    for (int r = 0; r < 8; ++r)
        x[r] = load_row<Step>(samples + r * stride, step);
    // Columns first: x[r] holds row r, so each lane runs down one column.
    fdct_pass(x, y);
    // The pass works across registers, so the rows must be turned into lanes before it can run
    // along them.
    transpose(y);
    fdct_pass(y, x);
    // Half of 65536: the shift by 16 removes both passes' factor of 256 at once, and adding the
    // half makes it round to nearest.
    const v8 half = _mm256_set1_epi32(32768);
    for (int k = 0; k < 8; ++k)
        x[k] = sra(add(x[k], half), 16);
    // After the second pass x[k] holds horizontal frequency k for all rows; transposing makes x[r]
    // coefficient row r, as the store expects.
    transpose(x);
    for (int r = 0; r < 8; r += 2)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(coef + 8 * r), narrow(x[r], x[r + 1]));
}

} // namespace

// The spacing is fixed per call site, so each load is chosen once.
void fdct(const uint8_t* samples, int step, int stride, int16_t* coef) {
    // Spacings 1, 2 and 4 have loads of their own; any other value still gives the same
    // coefficients through the sample-by-sample load.
    switch (step) {
    case 1:
        return fdct_at<1>(samples, step, stride, coef);
    case 2:
        return fdct_at<2>(samples, step, stride, coef);
    case 4:
        return fdct_at<4>(samples, step, stride, coef);
    default:
        return fdct_at<0>(samples, step, stride, coef);
    }
}

// Replaces each coefficient by (coef * m + 32767) >> 16: 100 with multiplier 6554 gives 688167 >>
// 16 = 10. Adding 32767 rather than 32768 makes an exact half round down, so 1 times 32768 gives
// 0. coef is overwritten whatever the answer, and ref is only read, so updating it is left to the
// caller.
bool quantise(int16_t* coef, const int32_t* m, const int16_t* ref, int mask) {
    const v8 round = _mm256_set1_epi32(32767);
    __m256i changed = _mm256_setzero_si256();
    for (int i = 0; i < 64; i += 16) {
        __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coef + i));
        v8 lo = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(c));
        v8 hi = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(c, 1));
        lo = sra(
            add(_mm256_mullo_epi32(lo, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i))),
                round),
            16);
        hi = sra(add(_mm256_mullo_epi32(
                         hi, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i + 8))),
                     round),
                 16);
        // The change test below works on these stored 16-bit values, not on the wider quotients,
        // so it judges exactly what the caller will find in coef.
        __m256i q = narrow(lo, hi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(coef + i), q);
        // |q - ref| in 32 bits, as the scalar compares ints.
        __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ref + i));
        v8 dlo = _mm256_abs_epi32(sub(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(q)),
                                      _mm256_cvtepi16_epi32(_mm256_castsi256_si128(r))));
        v8 dhi = _mm256_abs_epi32(sub(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(q, 1)),
                                      _mm256_cvtepi16_epi32(_mm256_extracti128_si256(r, 1))));
        // The comparison is strict: a difference equal to mask does not count, and with mask 0 any
        // difference does.
        changed = _mm256_or_si256(changed, _mm256_cmpgt_epi32(dlo, _mm256_set1_epi32(mask)));
        changed = _mm256_or_si256(changed, _mm256_cmpgt_epi32(dhi, _mm256_set1_epi32(mask)));
    }
    return !_mm256_testz_si256(changed, changed);
}

namespace {

// The products' rounding of quantise16, one register of sixteen.
[[gnu::always_inline]] inline __m256i quantise_words(__m256i c, __m256i k) {
    const __m256i most = _mm256_set1_epi16(-32768), zero = _mm256_setzero_si256();
    __m256i lo = _mm256_mullo_epi16(c, k);
    __m256i carry = _mm256_and_si256(_mm256_cmpgt_epi16(lo, most), _mm256_cmpgt_epi16(zero, lo));
    return _mm256_sub_epi16(_mm256_mulhi_epi16(c, k), carry);
}

// Whether any |q - r| > limit; the difference saturated at 32767.
[[gnu::always_inline]] inline __m256i moved(__m256i q, __m256i r, __m256i limit) {
    __m256i d = _mm256_max_epi16(_mm256_subs_epi16(q, r), _mm256_subs_epi16(r, q));
    return _mm256_cmpgt_epi16(d, limit);
}

// Byte shuffles of the gather: for output register o and source eight j,
// the bytes of the words of j that o takes, 0x80 (zero) elsewhere.
struct ScanShuffles {
    alignas(32) uint8_t ctrl[4][8][32];
    explicit ScanShuffles(const uint8_t* order) {
        for (int o = 0; o < 4; ++o)
            for (int j = 0; j < 8; ++j)
                for (int w = 0; w < 16; ++w) {
                    // Splits a natural position into its group of eight and the word inside it: 13
                    // is word 5 of group 1, so bytes 10 and 11 are taken from source 1 and the
                    // other seven sources give zero there. Entries of order must lie below 64; for
                    // a larger one no source would match.
                    int from = order[16 * o + w];
                    bool here = from / 8 == j;
                    ctrl[o][j][2 * w] = here ? uint8_t(2 * (from % 8)) : 0x80;
                    ctrl[o][j][2 * w + 1] = here ? uint8_t(2 * (from % 8) + 1) : 0x80;
                }
    }
};

} // namespace

// Quantises and tests the whole block first, and does the reference update and the gather only for
// a changed one. coef holds the quantised values in either case; on false, ref, zz and nonzero are
// left as they were.
bool quantise_scan16(int16_t* coef, const int16_t* m, int16_t* ref, int mask, const uint8_t* order,
                     int16_t* zz, uint64_t& nonzero) {
    // Built from order on the first call and kept for the life of the process: a different order
    // passed later would have no effect.
    static const ScanShuffles shuffles(order);
    const __m256i limit = _mm256_set1_epi16(static_cast<int16_t>(mask));
    __m256i q[4], changed = _mm256_setzero_si256();
    for (int k = 0; k < 4; ++k) {
        q[k] = quantise_words(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(coef + 16 * k)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + 16 * k)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(coef + 16 * k), q[k]);
        changed = _mm256_or_si256(
            changed,
            moved(q[k], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ref + 16 * k)), limit));
    }
    // Leaving ref alone here means that small changes in successive frames are measured against
    // the last accepted block and can add up until they pass the limit.
    if (_mm256_testz_si256(changed, changed)) return false;
    __m256i src[8];
    for (int k = 0; k < 4; ++k) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ref + 16 * k), q[k]);
        // The byte shuffle cannot cross a 128-bit half, so each group of eight words is copied
        // into both halves, where every output word can reach it.
        src[2 * k] = _mm256_permute2x128_si256(q[k], q[k], 0x00);
        src[2 * k + 1] = _mm256_permute2x128_si256(q[k], q[k], 0x11);
    }
    __m256i z[4];
    for (int o = 0; o < 4; ++o) {
        z[o] = _mm256_setzero_si256();
        // Each output word is non-zero in at most one of the eight shuffled sources, so or-ing
        // them assembles the register.
        for (int j = 0; j < 8; ++j)
            z[o] = _mm256_or_si256(
                z[o],
                _mm256_shuffle_epi8(src[j], _mm256_load_si256(reinterpret_cast<const __m256i*>(
                                                shuffles.ctrl[o][j]))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(zz + 16 * o), z[o]);
    }
    const __m256i zero = _mm256_setzero_si256();
    nonzero = 0;
    for (int h = 0; h < 2; ++h) {
        __m256i bytes =
            _mm256_permute4x64_epi64(_mm256_packs_epi16(_mm256_cmpeq_epi16(z[2 * h], zero),
                                                        _mm256_cmpeq_epi16(z[2 * h + 1], zero)),
                                     0xd8);
        // The compares mark zero words, so the bits are inverted. The inversion is done in 32
        // bits, before widening; done in 64 bits it would also set the bits that belong to the
        // other half of the block.
        nonzero |= uint64_t(~uint32_t(_mm256_movemask_epi8(bytes))) << (32 * h);
    }
    return true;
}

// Gives quantise's values and answer sixteen words at a time, without widening. Like quantise it
// overwrites coef in either case and leaves ref to the caller.
bool quantise16(int16_t* coef, const int16_t* m, const int16_t* ref, int mask) {
    // (c * m + 32767) >> 16 from the product's two halves: the rounding
    // carries into the high half exactly when the low half, unsigned, is
    // above 32768, i.e. read signed it lies in -32767..-1.
    const __m256i most = _mm256_set1_epi16(-32768), zero = _mm256_setzero_si256();
    const __m256i limit = _mm256_set1_epi16(static_cast<int16_t>(mask));
    __m256i changed = zero;
    for (int i = 0; i < 64; i += 16) {
        __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coef + i));
        __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i));
        __m256i lo = _mm256_mullo_epi16(c, k);
        __m256i carry =
            _mm256_and_si256(_mm256_cmpgt_epi16(lo, most), _mm256_cmpgt_epi16(zero, lo));
        __m256i q = _mm256_sub_epi16(_mm256_mulhi_epi16(c, k), carry);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(coef + i), q);
        // |q - ref| saturated at 32767, which keeps every comparison with a
        // mask below that.
        __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ref + i));
        __m256i d = _mm256_max_epi16(_mm256_subs_epi16(q, r), _mm256_subs_epi16(r, q));
        // Only gathers the verdict: there is no early exit, because every group must still be
        // quantised and stored.
        changed = _mm256_or_si256(changed, _mm256_cmpgt_epi16(d, limit));
    }
    return !_mm256_testz_si256(changed, changed);
}

// Both features are needed: the word permutes and word tests used below belong to the BW
// extension, the rest to the foundation set. The functions carrying the matching target attribute
// may run only where this is true.
bool avx512_available() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

// Quantisation, change test, reference update and the scan order's gather
// of one block in registers (level 2).
__attribute__((target("avx512f,avx512bw"))) bool quantise_scan(int16_t* coef, const int32_t* m,
                                                               int16_t* ref, int mask,
                                                               const uint8_t* order, int16_t* zz,
                                                               uint64_t& nonzero) {
    // The multipliers stay 32 bits wide here, so unlike quantise_scan16 this form is not limited
    // to multipliers up to 32767.
    const __m512i round = _mm512_set1_epi32(32767), limit = _mm512_set1_epi32(mask);
    __m256i q16[4];
    __mmask16 changed = 0;
    for (int k = 0; k < 4; ++k) {
        __m512i c = _mm512_cvtepi16_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coef + 16 * k)));
        __m512i q = _mm512_srai_epi32(
            _mm512_add_epi32(_mm512_mullo_epi32(c, _mm512_loadu_si512(m + 16 * k)), round), 16);
        q16[k] = _mm512_cvtepi32_epi16(q); // the low 16 bits, as int16_t keeps
        // Widened again from the truncated words, so that the change test sees the values that are
        // stored.
        __m512i qx = _mm512_cvtepi16_epi32(q16[k]);
        __m512i r = _mm512_cvtepi16_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ref + 16 * k)));
        changed |= _mm512_cmpgt_epi32_mask(_mm512_abs_epi32(_mm512_sub_epi32(qx, r)), limit);
    }
    __m512i lo = _mm512_inserti64x4(_mm512_castsi256_si512(q16[0]), q16[1], 1);
    __m512i hi = _mm512_inserti64x4(_mm512_castsi256_si512(q16[2]), q16[3], 1);
    // Stored before the change test, so the caller finds quantised coefficients in coef even when
    // the answer is false.
    _mm512_storeu_si512(coef, lo);
    _mm512_storeu_si512(coef + 32, hi);
    if (changed == 0) return false;
    _mm512_storeu_si512(ref, lo);
    _mm512_storeu_si512(ref + 32, hi);
    // The scan positions become word indices into the pair lo, hi: 0..31 pick from lo and 32..63
    // from hi, so 37 takes word 5 of hi.
    __m512i i0 = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(order)));
    __m512i i1 =
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(order + 32)));
    __m512i z0 = _mm512_permutex2var_epi16(lo, i0, hi), z1 = _mm512_permutex2var_epi16(lo, i1, hi);
    _mm512_storeu_si512(zz, z0);
    _mm512_storeu_si512(zz + 32, z1);
    // Bit p stands for zz[p]: z0 fills bits 0..31, and z1's mask is widened before it is shifted
    // into bits 32..63.
    nonzero = uint64_t(_mm512_test_epi16_mask(z0, z0)) | uint64_t(_mm512_test_epi16_mask(z1, z1))
                                                             << 32;
    return true;
}

// Handles 32 words a round; the first round fills the low half of the mask, the second the high
// half.
uint64_t nonzero_mask(const int16_t* v) {
    uint64_t mask = 0;
    for (int i = 0; i < 64; i += 32) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i + 16));
        __m256i zero = _mm256_setzero_si256();
        // Words to bytes (saturating keeps zero and non-zero apart), back
        // in order after the lane-wise pack.
        __m256i bytes = _mm256_permute4x64_epi64(
            _mm256_packs_epi16(_mm256_cmpeq_epi16(a, zero), _mm256_cmpeq_epi16(b, zero)), 0xd8);
        // The byte mask has a bit set for each zero word; it is inverted while still 32 bits wide,
        // so the first round leaves bits 32..63 clear.
        mask |= uint64_t(~uint32_t(_mm256_movemask_epi8(bytes))) << i;
    }
    return mask;
}

namespace {

// Both passes and the output of one block whose rows x[k] are in range.
[[gnu::always_inline]] inline void idct_rows(v8* x, uint8_t* out, int stride) {
    v8 w[8];
    // Columns: x[k] holds coefficient row k.
    idct_pass(x, w);
    // Turns the rows into lanes for the second pass; the transpose after that pass makes x[r]
    // output row r.
    transpose(w);
    idct_pass(w, x);
    transpose(x);
    // The passes leave samples eight times too large; adding 4 before the shift by 3 rounds to
    // nearest. A block with only a DC coefficient of 1024 stays 1024 through both passes and comes
    // out as 1028 >> 3 = 128 everywhere.
    const v8 four = _mm256_set1_epi32(4);
    const __m128i black = _mm_set1_epi8(16), white = _mm_set1_epi8(char(235));
    for (int r = 0; r < 8; r += 2) {
        v8 a = sra(add(x[r], four), 3), b = sra(add(x[r + 1], four), 3);
        __m256i s = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xd8);
        // The signed values must be saturated to 0..255 before the unsigned clamp to 16..235: -20
        // becomes 0 and then 16, while 300 becomes 255 and then 235.
        __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
        bytes = _mm_min_epu8(_mm_max_epu8(bytes, black), white);
        // Writes exactly eight bytes in each row, so pixels to the right of the block are
        // untouched.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + r * stride), bytes);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (r + 1) * stride),
                         _mm_srli_si128(bytes, 8));
    }
}

} // namespace

bool idct(const int16_t* coef, uint8_t* out, int stride) {
    __m256i c[4];
    __m256i beyond = _mm256_setzero_si256();
    // Both limits are allowed themselves: 16384 passes, 16385 does not.
    const __m256i hi = _mm256_set1_epi16(16384), lo = _mm256_set1_epi16(-16384);
    for (int k = 0; k < 4; ++k) {
        c[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coef + 16 * k));
        beyond = _mm256_or_si256(beyond, _mm256_cmpgt_epi16(c[k], hi));
        beyond = _mm256_or_si256(beyond, _mm256_cmpgt_epi16(lo, c[k]));
    }
    // Larger values could overflow 32-bit lanes: those blocks go to the
    // scalar form's wide arithmetic.
    if (!_mm256_testz_si256(beyond, beyond)) return false;
    v8 x[8];
    for (int k = 0; k < 4; ++k) {
        // Each group of sixteen words holds two coefficient rows, the even one in its low half.
        x[2 * k] = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(c[k]));
        x[2 * k + 1] = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(c[k], 1));
    }
    idct_rows(x, out, stride);
    return true;
}

__attribute__((target("avx512f,avx512bw"))) void dequantise_head(const uint8_t* p, int count,
                                                                 const int16_t* d, int16_t* zz) {
    // One bit for each byte to read: count 0 gives 1, the DC byte alone, and count 5 gives 0x3f.
    // From 63 on the full mask is chosen directly, because a shift by 64 would be undefined. count
    // must not be negative.
    __mmask64 take = count >= 63 ? ~__mmask64(0) : (__mmask64(1) << (count + 1)) - 1;
    // Bytes outside the mask are neither read nor able to fault, and they arrive as zero, which
    // makes the products beyond count zero as well.
    __m512i bytes = _mm512_maskz_loadu_epi8(take, p);
    __m256i first = _mm512_castsi512_si256(bytes);
    // The DC byte is unsigned, the others signed.
    __m512i lo =
        _mm512_mask_blend_epi16(1, _mm512_cvtepi8_epi16(first), _mm512_cvtepu8_epi16(first));
    // Positions 32..63 never include the DC byte, so all of them are sign-extended.
    __m512i hi = _mm512_cvtepi8_epi16(_mm512_extracti64x4_epi64(bytes, 1));
    // The low 16 bits of each product, as the conversion to int16_t keeps.
    _mm512_storeu_si512(zz, _mm512_mullo_epi16(lo, _mm512_loadu_si512(d)));
    _mm512_storeu_si512(zz + 32, _mm512_mullo_epi16(hi, _mm512_loadu_si512(d + 32)));
}

__attribute__((target("avx512f,avx512bw"))) bool
idct_scan(const int16_t* zz, const uint8_t* inverse, uint8_t* out, int stride) {
    __m512i z0 = _mm512_loadu_si512(zz), z1 = _mm512_loadu_si512(zz + 32);
    __m512i i0 =
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(inverse)));
    __m512i i1 =
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(inverse + 32)));
    // Puts the block back in natural order, c[i] = zz[inverse[i]]; indices from 32 on select from
    // z1.
    __m512i c0 = _mm512_permutex2var_epi16(z0, i0, z1), c1 = _mm512_permutex2var_epi16(z0, i1, z1);
    const __m512i hi = _mm512_set1_epi16(16384), lo = _mm512_set1_epi16(-16384);
    // The same inclusive range test as in idct, made before out is touched.
    if (_mm512_cmpgt_epi16_mask(c0, hi) | _mm512_cmpgt_epi16_mask(lo, c0) |
        _mm512_cmpgt_epi16_mask(c1, hi) | _mm512_cmpgt_epi16_mask(lo, c1))
        return false;
    v8 x[8];
    // Four groups of two rows each, the layout idct also starts from; sharing idct_rows makes both
    // give the same pixels for the same coefficients.
    __m256i h[4] = {_mm512_castsi512_si256(c0), _mm512_extracti64x4_epi64(c0, 1),
                    _mm512_castsi512_si256(c1), _mm512_extracti64x4_epi64(c1, 1)};
    for (int k = 0; k < 4; ++k) {
        x[2 * k] = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(h[k]));
        x[2 * k + 1] = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(h[k], 1));
    }
    idct_rows(x, out, stride);
    return true;
}

} // namespace rtjpeg_avx2

#else

namespace rtjpeg_avx2 {
// For other processors these definitions satisfy the linker, and both availability functions
// answer false, so a caller that asks first stays on the scalar forms.
bool available() {
    return false;
}
void fdct(const uint8_t*, int, int, int16_t*) {}
// A false from here reads as "block unchanged", not as "not supported", so it means nothing unless
// availability was asked first.
bool quantise(int16_t*, const int32_t*, const int16_t*, int) {
    return false;
}
bool avx512_available() {
    return false;
}
bool quantise16(int16_t*, const int16_t*, const int16_t*, int) {
    return false;
}
bool quantise_scan16(int16_t*, const int16_t*, int16_t*, int, const uint8_t*, int16_t*, uint64_t&) {
    return false;
}
bool quantise_scan(int16_t*, const int32_t*, int16_t*, int, const uint8_t*, int16_t*, uint64_t&) {
    return false;
}
uint64_t nonzero_mask(const int16_t*) {
    return 0;
}
bool idct(const int16_t*, uint8_t*, int) {
    return false;
}
void dequantise_head(const uint8_t*, int, const int16_t*, int16_t*) {}
bool idct_scan(const int16_t*, const uint8_t*, uint8_t*, int) {
    return false;
}
} // namespace rtjpeg_avx2

#endif
