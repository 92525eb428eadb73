// The block codec: its tables for the edge qualities, the block code, the
// replenishment of unchanged blocks, and both transforms against the cosine
// sums they factor.
#include "rtjpeg.h"
#include "rtjpeg_vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

uint32_t table_value(const uint8_t* block, int i) {
    const uint8_t* p = block + 4 * i;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr int jpeg_luma0[8] = {16, 11, 10, 16, 24, 40, 51, 61};
constexpr int jpeg_chroma0[8] = {17, 18, 24, 47, 99, 99, 99, 99};

// The AAN scale s(k) and the weight that makes the cosine sum orthogonal.
double s(int k) {
    return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16);
}
double w(int k) {
    return k == 0 ? 1.0 : std::sqrt(2.0);
}

TEST(RTjpeg, TablesAtEdgeQualities) {
    uint8_t block[rtjpeg_table_bytes];
    int l, c;
    rtjpeg_setup_encoder(block, 16, 16, 128);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(table_value(block, i), uint32_t(jpeg_luma0[i]));
        EXPECT_EQ(table_value(block, 64 + i), uint32_t(jpeg_chroma0[i]));
    }
    EXPECT_EQ(table_value(block, 63), 99u);
    rtjpeg_eight_bit_counts(l, c);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(c, 0);

    rtjpeg_setup_encoder(block, 16, 16, 255);
    EXPECT_EQ(table_value(block, 0), 8u);
    EXPECT_EQ(table_value(block, 1), 5u);
    EXPECT_EQ(table_value(block, 2), 5u);
    EXPECT_EQ(table_value(block, 3), 8u);
    rtjpeg_eight_bit_counts(l, c);
    EXPECT_EQ(l, 9);
    EXPECT_EQ(c, 0);
    // The decoder derives the same counts from the table block alone.
    rtjpeg_setup_decoder(block, 16, 16);
    rtjpeg_eight_bit_counts(l, c);
    EXPECT_EQ(l, 9);
    EXPECT_EQ(c, 0);

    rtjpeg_setup_encoder(block, 16, 16, 0);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(table_value(block, i), 8192u) << i;
}

TEST(RTjpeg, WriterQualityAndMask) {
    struct Case {
        int q, quality, mask;
    } cases[] = {{0, 0, 6},     {1, 2, 6},     {49, 125, 6},  {50, 128, 6}, {75, 255, 6},
                 {76, 255, 6},  {99, 255, 6},  {100, 255, 3}, {101, 2, 3},  {150, 128, 3},
                 {175, 255, 3}, {199, 255, 3}, {200, 255, 2}, {62, 188, 6}};
    for (const Case& k : cases) {
        EXPECT_EQ(rtjpeg_quality(k.q), k.quality) << k.q;
        EXPECT_EQ(rtjpeg_mask(k.q), k.mask) << k.q;
    }
}

TEST(RTjpeg, UniformBlocksAndDcClamp) {
    // A flat block codes its DC and one run to the end; 255 is kept for
    // "unchanged", so the brightest DC is packed as 254.
    uint8_t table[rtjpeg_table_bytes];
    std::vector<uint8_t> plane(64), out(64);
    struct Case {
        int q, sample, dc;
    } cases[] = {{255, 128, 128}, {255, 255, 254}, {128, 200, 100}};
    for (const Case& k : cases) {
        rtjpeg_setup_encoder(table, 8, 8, k.q);
        ASSERT_TRUE(rtjpeg_reset_reference());
        std::fill(plane.begin(), plane.end(), uint8_t(k.sample));
        int n = rtjpeg_encode_grey(out.data(), plane.data(), 0);
        int l, c;
        rtjpeg_eight_bit_counts(l, c);
        ASSERT_EQ(n, 2 + l) << k.q;
        EXPECT_EQ(out[0], k.dc) << k.q;
        for (int p = 1; p <= l; ++p)
            EXPECT_EQ(out[p], 0);
        EXPECT_EQ(out[n - 1], 63 + 63 - l);
    }
    rtjpeg_setup_encoder(table, 8, 8, 255);
    ASSERT_TRUE(rtjpeg_reset_reference());
    std::fill(plane.begin(), plane.end(), uint8_t(128));
    int n = rtjpeg_encode_grey(out.data(), plane.data(), 0);
    std::vector<uint8_t> dec(64, 0);
    rtjpeg_setup_decoder(table, 8, 8);
    EXPECT_EQ(rtjpeg_decode_grey(out.data(), size_t(n), dec.data()), size_t(n));
    for (uint8_t v : dec)
        EXPECT_EQ(v, 128);
}

// Runs a check at every vector level the processor has, scalar first.
template <class F> void at_each_level(F check) {
    for (int level = 0; level <= rtjpeg_best_vector_level(); ++level) {
        SCOPED_TRACE("vector level " + std::to_string(level));
        rtjpeg_use_vector_level(level);
        check();
    }
    rtjpeg_use_vector_level(rtjpeg_best_vector_level());
}

TEST(RTjpeg, ForwardTransformIsTheScaledCosineSum) {
    at_each_level([] {
        std::mt19937 rng(7);
        uint8_t x[64];
        for (uint8_t& v : x)
            v = uint8_t(rng());
        int16_t c[64];
        rtjpeg_fdct(x, 1, 8, c);
        for (int u = 0; u < 8; ++u)
            for (int v = 0; v < 8; ++v) {
                double sum = 0;
                for (int i = 0; i < 8; ++i)
                    for (int j = 0; j < 8; ++j)
                        sum += x[8 * i + j] * std::cos((2 * i + 1) * u * M_PI / 16) *
                               std::cos((2 * j + 1) * v * M_PI / 16);
                // The factors carry 8 fraction bits: a few parts in a thousand.
                double want = sum * w(u) * w(v) * s(u) * s(v);
                EXPECT_NEAR(c[8 * u + v], want, 2.0 + 0.004 * std::fabs(want)) << u << "," << v;
            }
    });
}

TEST(RTjpeg, InverseTransformIsTheScaledCosineSum) {
    at_each_level([] {
        std::mt19937 rng(11);
        for (int round = 0; round < 4; ++round) {
            int16_t c[64] = {};
            c[0] = int16_t(1024);
            // A sparse and a dense block: the sparse one takes the flat-column path.
            for (int k = 0; k < (round % 2 ? 64 : 3); ++k)
                c[1 + int(rng() % 63)] = int16_t(int(rng() % 161) - 80);
            uint8_t out[64];
            rtjpeg_idct(c, out, 8);
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j) {
                    double sum = 0;
                    for (int u = 0; u < 8; ++u)
                        for (int v = 0; v < 8; ++v)
                            sum += w(u) * w(v) * c[8 * u + v] / (s(u) * s(v)) *
                                   std::cos((2 * i + 1) * u * M_PI / 16) *
                                   std::cos((2 * j + 1) * v * M_PI / 16);
                    double want = std::clamp(sum / 8, 16.0, 235.0);
                    EXPECT_NEAR(out[8 * i + j], want, 2.0) << round << ":" << i << "," << j;
                }
        }
    });
}

// The 16-bit quantiser against the scalar arithmetic: every coefficient
// value under multipliers from 1 to the largest it takes, the rounding's
// carry at each low half (32768 exactly carries nothing), and differences
// from the reference past the 16-bit range against the masks it takes.
TEST(RTjpeg, NarrowQuantiserGivesTheScalarResult) {
    if (!rtjpeg_avx2::available()) GTEST_SKIP() << "no vector forms on this processor";
    std::mt19937 rng(5);
    for (int m : {1, 2, 167, 1253, 1638, 12345, 32767}) {
        int16_t mult[64];
        std::fill(mult, mult + 64, int16_t(m));
        for (int start = -32768; start < 32768; start += 64)
            for (int mask : {-32768, -1, 0, 6, 32766}) {
                int16_t coef[64], ref[64], want[64];
                bool changed = false;
                for (int i = 0; i < 64; ++i) {
                    coef[i] = int16_t(start + i);
                    want[i] = int16_t((coef[i] * m + 32767) >> 16);
                    // near blocks mostly unchanged, far ones past 16 bits
                    bool near = (start / 64) % 2 == 0;
                    ref[i] = int16_t(near             ? want[i] + int(rng() % 3) - 1
                                     : rng() % 4 == 0 ? (want[i] < 0 ? 32767 : -32768)
                                                      : want[i] + int(rng() % 15) - 7);
                    changed = changed || std::abs(want[i] - ref[i]) > mask;
                }
                ASSERT_EQ(rtjpeg_avx2::quantise16(coef, mult, ref, mask), changed)
                    << m << " " << start << " " << mask;
                ASSERT_EQ(std::memcmp(coef, want, sizeof want), 0) << m << " " << start;
            }
    }
}

// The gather of the quantised block into the codec's scan order, in
// registers: every position, zero or not, lands where the order says, with
// its bit of the mask; an unchanged block touches neither reference nor
// output.
TEST(RTjpeg, NarrowScanGatherPutsEveryPositionInScanOrder) {
    if (!rtjpeg_avx2::available()) GTEST_SKIP() << "no vector forms on this processor";
    static const uint8_t order[64] = {
        0,  8,  1,  2,  9,  16, 24, 17, 10, 3,  4,  11, 18, 25, 32, 40, 33, 26, 19, 12, 5,  6,
        13, 20, 27, 34, 41, 48, 56, 49, 42, 35, 28, 21, 14, 7,  15, 22, 29, 36, 43, 50, 57, 58,
        51, 44, 37, 30, 23, 31, 38, 45, 52, 59, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63};
    std::mt19937 rng(9);
    int16_t mult[64];
    for (int16_t& v : mult)
        v = int16_t(1 + rng() % 1253);
    for (int round = 0; round < 500; ++round) {
        int16_t given[64], coef[64], ref[64] = {}, zz[64], q[64];
        for (int i = 0; i < 64; ++i) {
            given[i] = coef[i] = int16_t(rng() % 3 == 0 ? 0 : int(rng() % 8001) - 4000);
            q[i] = int16_t((coef[i] * mult[i] + 32767) >> 16);
        }
        uint64_t nonzero = 0;
        ASSERT_EQ(rtjpeg_avx2::quantise_scan16(coef, mult, ref, 0, order, zz, nonzero),
                  std::any_of(q, q + 64, [](int16_t v) { return v != 0; }));
        for (int p = 0; p < 64; ++p) {
            ASSERT_EQ(zz[p], q[order[p]]) << round << " at " << p;
            ASSERT_EQ((nonzero >> p) & 1, uint64_t(q[order[p]] != 0)) << round << " at " << p;
        }
        ASSERT_EQ(std::memcmp(ref, q, sizeof q), 0);
        ASSERT_EQ(std::memcmp(coef, q, sizeof q), 0);
        // The same block again: the reference holds it now.
        std::fill(zz, zz + 64, int16_t(7));
        std::memcpy(coef, given, sizeof coef);
        ASSERT_FALSE(rtjpeg_avx2::quantise_scan16(coef, mult, ref, 0, order, zz, nonzero));
        ASSERT_TRUE(std::all_of(zz, zz + 64, [](int16_t v) { return v == 7; }));
        ASSERT_EQ(std::memcmp(ref, q, sizeof q), 0);
    }
}

// The vector forms give the scalar form's bytes: transforms on samples at
// each spacing the encoders use (the last block ending the buffer, so a
// read past it shows under the address checker), inverse transforms up to
// and beyond the range the 32-bit lanes take, whole frames both ways.
TEST(RTjpeg, VectorLevelsGiveTheScalarBytes) {
    if (rtjpeg_best_vector_level() == 0) GTEST_SKIP() << "no vector forms on this processor";
    std::mt19937 rng(3);
    for (int step : {1, 2, 4}) {
        for (int offset = 0; offset < step; ++offset) {
            std::size_t bytes = std::size_t(step) * (7 * 8 + 7) + 1;
            std::vector<uint8_t> buf(bytes + offset);
            for (uint8_t& v : buf)
                v = uint8_t(rng());
            int16_t want[64], got[64];
            rtjpeg_use_vector_level(0);
            rtjpeg_fdct(buf.data() + offset, step, 8 * step, want);
            rtjpeg_use_vector_level(rtjpeg_best_vector_level());
            rtjpeg_fdct(buf.data() + offset, step, 8 * step, got);
            EXPECT_EQ(std::memcmp(want, got, sizeof want), 0) << "step " << step;
        }
    }
    const int ranges[] = {80, 2000, 16384, 16385, 32767};
    for (int range : ranges)
        for (int round = 0; round < 200; ++round) {
            int16_t c[64];
            for (int16_t& v : c)
                v = int16_t(int(rng() % (2 * unsigned(range) + 1)) - range);
            if (round % 3 == 0) // extremes on every position
                for (int16_t& v : c)
                    v = int16_t(rng() % 2 ? range : -range);
            if (range == 32767 && round == 1) c[5] = -32768;
            uint8_t want[64], got[64];
            rtjpeg_use_vector_level(0);
            rtjpeg_idct(c, want, 8);
            rtjpeg_use_vector_level(rtjpeg_best_vector_level());
            rtjpeg_idct(c, got, 8);
            ASSERT_EQ(std::memcmp(want, got, sizeof want), 0) << "range " << range;
        }
    // Whole frames, at the qualities whose coefficients stay small and
    // those whose coefficients pass the lanes' range.
    constexpr int w = 64, h = 48;
    std::vector<uint8_t> packed(size_t(w) * h * 2);
    for (std::size_t i = 0; i < packed.size(); ++i)
        packed[i] = uint8_t(i % 7 == 0 ? rng() : 100 + (i / 2) % 64 + (i / 256) % 9);
    for (int q : {0, 40, 128, 255}) {
        const int levels = rtjpeg_best_vector_level() + 1;
        std::vector<std::vector<uint8_t>> streams(static_cast<std::size_t>(levels));
        std::vector<std::vector<uint8_t>> frames(static_cast<std::size_t>(levels));
        uint8_t table[rtjpeg_table_bytes];
        for (std::size_t level = 0; level < std::size_t(levels); ++level) {
            rtjpeg_use_vector_level(int(level));
            rtjpeg_setup_encoder(table, w, h, q);
            ASSERT_TRUE(rtjpeg_reset_reference());
            streams[level].assign(packed.size() * 2, 0);
            int n = rtjpeg_encode_yuv(streams[level].data(), packed.data(), 2, 2);
            n += rtjpeg_encode_yuv(streams[level].data() + n, packed.data(), 2, 2);
            streams[level].resize(std::size_t(n));
            rtjpeg_setup_decoder(table, w, h);
            frames[level].assign(size_t(w) * h * 3 / 2, 0);
            rtjpeg_decode_yuv420(streams[level].data(), streams[level].size(),
                                 frames[level].data());
        }
        for (std::size_t level = 1; level < std::size_t(levels); ++level) {
            EXPECT_EQ(streams[0], streams[level]) << "q " << q << " level " << level;
            EXPECT_EQ(frames[0], frames[level]) << "q " << q << " level " << level;
        }
    }
    rtjpeg_use_vector_level(rtjpeg_best_vector_level());
}

TEST(RTjpeg, RoundTripAndReplenishment) {
    constexpr int w = 32, h = 16;
    std::vector<uint8_t> packed(size_t(w) * h * 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            packed[2 * (size_t(y) * w + size_t(x))] = uint8_t(40 + 4 * x + 3 * y);
            packed[2 * (size_t(y) * w + size_t(x)) + 1] = uint8_t(x % 2 ? 90 + 2 * y : 160 - 2 * x);
        }
    uint8_t table[rtjpeg_table_bytes];
    rtjpeg_setup_encoder(table, w, h, 255);
    ASSERT_TRUE(rtjpeg_reset_reference());
    std::vector<uint8_t> stream(size_t(w) * h * 3 / 2);
    int n = rtjpeg_encode_yuv(stream.data(), packed.data(), 0, 0);
    const int blocks = w * h / 64 + 2 * (w / 2) * (h / 2) / 64;
    ASSERT_LE(n, 64 * blocks);

    std::vector<uint8_t> frame(size_t(w) * h * 3 / 2, 0);
    rtjpeg_setup_decoder(table, w, h);
    ASSERT_EQ(rtjpeg_decode_yuv420(stream.data(), size_t(n), frame.data()), size_t(n));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int want = std::clamp<int>(packed[2 * (size_t(y) * w + size_t(x))], 16, 235);
            EXPECT_NEAR(frame[size_t(y * w + x)], want, 3) << x << "," << y;
        }
    const uint8_t* u = frame.data() + w * h;
    const uint8_t* v = u + (w / 2) * (h / 2);
    const int hw = w / 2;
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < hw; ++x) {
            EXPECT_NEAR(u[y * hw + x], packed[4 * (size_t(y) * w + size_t(x)) + 1], 4);
            EXPECT_NEAR(v[y * hw + x], packed[4 * (size_t(y) * w + size_t(x)) + 3], 4);
        }

    // The same frame again: one "unchanged" byte per block, and decoding it
    // leaves the picture as it was.
    std::vector<uint8_t> again(stream.size());
    ASSERT_EQ(rtjpeg_encode_yuv(again.data(), packed.data(), 0, 0), blocks);
    for (int i = 0; i < blocks; ++i)
        EXPECT_EQ(again[size_t(i)], 255);
    std::vector<uint8_t> kept = frame;
    EXPECT_EQ(rtjpeg_decode_yuv420(again.data(), size_t(blocks), frame.data()), size_t(blocks));
    EXPECT_EQ(frame, kept);
}

TEST(RTjpeg, DecoderStopsAtBlockEndAndStreamEnd) {
    uint8_t table[rtjpeg_table_bytes];
    rtjpeg_setup_encoder(table, 16, 8, 128);
    rtjpeg_setup_decoder(table, 16, 8);
    // Run codes past position 63 end the block; the second block is cut off
    // and must be left alone.
    const uint8_t stream[] = {50, 126, 60, 126};
    std::vector<uint8_t> out(16 * 8, 7);
    EXPECT_EQ(rtjpeg_decode_grey(stream, 3, out.data()), 2u);
    EXPECT_EQ(out[0], (50 * 16 + 4) >> 3);
    EXPECT_EQ(out[8], 7);
    EXPECT_EQ(rtjpeg_decode_grey(stream, sizeof stream, out.data()), 4u);
    EXPECT_EQ(out[8], (60 * 16 + 4) >> 3);
    // Large values clamp to the video range.
    const uint8_t bright[] = {254, 126, 254, 126};
    EXPECT_EQ(rtjpeg_decode_grey(bright, sizeof bright, out.data()), 4u);
    EXPECT_EQ(out[0], 235);
}

// A reference frame larger than any address space is refused with false,
// and the coder takes a size it can hold afterwards; the codec used to end
// the process.
TEST(RTjpeg, ReferenceTheMemoryCannotHoldIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator ends the process on a refused allocation";
#endif
    uint8_t table[rtjpeg_table_bytes];
    // 2^24 x 2^24 samples: some 384 TiB of blocks.
    rtjpeg_setup_encoder(table, 1 << 24, 1 << 24, 128);
    EXPECT_FALSE(rtjpeg_reset_reference());
    rtjpeg_setup_encoder(table, 64, 48, 128);
    EXPECT_TRUE(rtjpeg_reset_reference());
}

} // namespace
