// Colour conversion against a per-pixel reference written from the format
// table, and the conversion module's refusals.
#include "colour.h"
#include "libgrab.h"
#include "modules.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The channels are int and not bytes, so the weighted products below can be formed and a result
// outside 0 to 255 can exist until clamp cuts it.
struct RGB {
    int r, g, b;
};

int clamp(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}
// Fixed point with 16 fraction bits: the weights add up to 65536 and 32768 rounds to nearest. Grey
// therefore keeps its value exactly, and pure red gives 19595 * 255 + 32768 = 5029493, which
// shifts down to 76.
int ref_y(RGB p) {
    return (19595 * p.r + 38470 * p.g + 7471 * p.b + 32768) >> 16;
}
// The weights add up to 0, so every grey gives the neutral 128. The offset is 128.5 * 65536 less
// one: pure blue then reaches 16777215, which shifts to 255, where one more would give 256 and
// wrap to 0 in a byte. The lowest sum is 65535, which gives 0, so no clamp is needed.
int ref_u(RGB p) {
    return (-11059 * p.r - 21709 * p.g + 32768 * p.b + 8421375) >> 16;
}
// Built like ref_u, with red as the positive weight: pure red gives 255 and grey gives 128.
int ref_v(RGB p) {
    return (32768 * p.r - 27439 * p.g - 5329 * p.b + 8421375) >> 16;
}
// The shifts round negative terms downwards, and this rounding is part of the expected result. The
// samples of pure red, 76, 85 and 255, give 76 + 178 = 254 for red and 76 - 76 = 0 for green and
// blue, so a trip through YUV may lose a step.
RGB ref_rgb(int y, int u, int v) {
    int xu = u - 128, xv = v - 128;
    return {clamp(y + ((91881 * xv + 32768) >> 16)),
            clamp(y + ((-22554 * xu + 32768 - 46802 * xv) >> 16)),
            clamp(y + ((116130 * xu + 32768) >> 16))};
}
// Returns an index, not a level. The strict comparison keeps the earlier level on a tie, so 32
// between 0 and 64 yields index 0. The list must not be empty.
int nearest(int v, std::vector<int> levels) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(levels.size()); ++i)
        if (std::abs(v - levels[i]) < std::abs(v - levels[best])) best = i;
    return best;
}
// The cube has 9 green levels by 5 red by 5 blue, with green the slowest index and blue the
// fastest. Its 225 entries run from 16 for black to 16 + 200 + 20 + 4 = 240 for white.
int ref_entry(RGB p) {
    std::vector<int> rb{0, 64, 128, 192, 255}, g{0, 32, 64, 96, 128, 160, 192, 224, 255};
    return 16 + 25 * nearest(p.g, g) + 5 * nearest(p.r, rb) + nearest(p.b, rb);
}
// The inverse of ref_entry for entries 16 to 240; any other entry is black. Entry 47 has i = 31,
// which splits into green index 1, red index 1 and blue index 1, giving {64, 32, 64}.
RGB ref_cube(int e) {
    if (e < 16 || e > 240) return {0, 0, 0};
    int i = e - 16;
    int rb[5] = {0, 64, 128, 192, 255}, g[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
    return {rb[(i % 25) / 5], g[i / 25], rb[i % 5]};
}
// Scales the full range of a short sample to 0 to 255 with rounding, so the largest code becomes
// exactly 255. The 5-bit value 16 becomes 131.6, rounded to 132.
int widen(int x, int bits) {
    return static_cast<int>(std::lround(x * 255.0 / ((1 << bits) - 1)));
}
// The product is formed in integers before the division, so only the final rounding is inexact. It
// undoes widen: 132 in 5 bits gives 16.05, which is 16 again.
int narrow(int v, int bits) {
    return static_cast<int>(std::lround(v * ((1 << bits) - 1) / 255.0));
}

struct Fmt {
    std::string name;
    colour::format f;
};

// A name that does not parse is recorded as a failure here but does not stop the test. The
// suffix-free name written to base is not needed and is dropped.
Fmt fmt(const char* name) {
    Fmt r{name, {}};
    char base[16];
    EXPECT_TRUE(colour::parse(name, r.f, base, sizeof base)) << name;
    return r;
}

// Byte offsets of a pixel's samples in each layout.
struct Where {
    std::size_t y, u, v;
};
// Chroma is shared by two neighbouring pixels, and in the 4:2:0 layouts by two rows as well, so
// several pixels return the same u and v offsets. The arithmetic expects an even width.
Where yuv_at(const colour::format& f, int w, int h, int x, int y) {
    std::size_t W = w, H = h, X = x, Y = y, cw = W / 2;
    // Four bytes hold two pixels in the order Y, U, Y, V. Pixel 3 of row 0 has base 4, its luma at
    // 6 and its chroma at 5 and 7.
    if (f.base == colour::YUV422 && !f.planar) {
        std::size_t base = Y * W * 2 + (X / 2) * 4;
        return {base + (X % 2) * 2, base + 1, base + 3};
    }
    // In this planar layout the V plane comes directly after Y and the U plane last, the reverse
    // of the planar 4:2:0 order below.
    if (f.base == colour::YUV422)
        return {Y * W + X, W * H + cw * H + Y * cw + X / 2, W * H + Y * cw + X / 2};
    // Two rows share 3 * W bytes: the even row as Y, V, Y, U groups in the first 2 * W, then the
    // bare luma of the odd row. At width 6, pixel 2 of row 3 has base 18, luma at 18 + 12 + 2 =
    // 32, V at 23 and U at 25.
    if (!f.planar) {
        std::size_t base = (Y / 2) * 3 * W;
        std::size_t yo = Y % 2 ? base + 2 * W + X : base + (X / 2) * 4 + (X % 2) * 2;
        return {yo, base + (X / 2) * 4 + 3, base + (X / 2) * 4 + 1};
    }
    // An odd last row still needs a chroma row of its own, hence the rounding up. A 6 x 5 frame
    // has 30 luma bytes, then U from 30 and V from 39, each with 3 rows of 3.
    std::size_t crows = (H + 1) / 2;
    return {Y * W + X, W * H + (Y / 2) * cw + X / 2, W * H + cw * crows + (Y / 2) * cw + X / 2};
}

bool is_yuv(const colour::format& f) {
    return f.base == colour::YUV422 || f.base == colour::YUV420;
}

// For inputs that are not YUV; the caller must have ruled those out, as they would fall into the
// grey case and be read at the wrong offsets.
RGB rgb_in(const Fmt& in, const std::vector<uint8_t>& s, int w, int x, int y) {
    std::size_t i = static_cast<std::size_t>(y) * w + x;
    switch (in.f.base) {
    case colour::RGB24:
        return in.f.swapped ? RGB{s[i * 3 + 2], s[i * 3 + 1], s[i * 3]}
                            : RGB{s[i * 3], s[i * 3 + 1], s[i * 3 + 2]};
    case colour::PAL8:
        return ref_cube(s[i]);
    case colour::RGB16: {
        // The low byte comes first in memory. Red sits in the top 5 bits, green in the middle 6
        // and blue in the low 5.
        int word = s[i * 2] | s[i * 2 + 1] << 8;
        return {widen(word >> 11, 5), widen((word >> 5) & 63, 6), widen(word & 31, 5)};
    }
    // Grey input: the one sample serves as all three channels.
    default:
        return {s[i], s[i], s[i]};
    }
}

// Y, U and V of the input pixel as the conversion rules take them.
void yuv_in(const Fmt& in, const std::vector<uint8_t>& s, int w, int h, int x, int y, int& Y,
            int& U, int& V) {
    // Stored samples are taken as they are, without a detour through RGB, so a change between YUV
    // layouts must keep the sample values exactly.
    if (is_yuv(in.f)) {
        Where a = yuv_at(in.f, w, h, x, y);
        Y = s[a.y];
        U = s[a.u];
        V = s[a.v];
        return;
    }
    RGB p = rgb_in(in, s, w, x, y);
    // Entries outside the cube are black in RGB but carry 0 for U and V, not the neutral 128 that
    // ref_u and ref_v give for black. They need this case or each conversion from PAL8 to YUV
    // would be expected to differ.
    if (in.f.base == colour::PAL8) {
        int e = s[static_cast<std::size_t>(y) * w + x];
        bool black = e < 16 || e > 240;
        Y = ref_y(p);
        U = black ? 0 : ref_u(p);
        V = black ? 0 : ref_v(p);
        return;
    }
    Y = ref_y(p);
    U = ref_u(p);
    V = ref_v(p);
}

// Walks the frame pixel by pixel and leaves every byte that no pixel maps to at 0xEE. The caller
// fills its own destination with the same value, so comparing whole buffers also catches writes
// past the end of the frame.
std::vector<uint8_t> reference(const Fmt& in, const Fmt& out, int w, int h,
                               const std::vector<uint8_t>& s, std::size_t size) {
    std::vector<uint8_t> d(size, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (is_yuv(out.f)) {
                // Chroma is sampled, not averaged: it comes from the even pixel of the pair, and
                // for 4:2:0 from the even row too. Pixel 5 of row 3 takes its U and V from pixel 4
                // of row 2, while its Y is its own.
                int Y, U, V, cy = out.f.base == colour::YUV420 ? y - y % 2 : y;
                yuv_in(in, s, w, h, x, y, Y, U, V);
                int dummy;
                // The second call overwrites U and V with those of the shared position; its luma
                // goes to dummy so that Y keeps the value of this pixel.
                yuv_in(in, s, w, h, x - x % 2, cy, dummy, U, V);
                Where a = yuv_at(out.f, w, h, x, y);
                d[a.y] = static_cast<uint8_t>(Y);
                // The even row above has already stored the chroma of this pair of rows.
                if (out.f.base == colour::YUV420 && y % 2) continue;
                d[a.u] = static_cast<uint8_t>(U);
                d[a.v] = static_cast<uint8_t>(V);
                continue;
            }
            RGB p;
            if (is_yuv(in.f)) {
                int Y, U, V;
                yuv_in(in, s, w, h, x, y, Y, U, V);
                p = ref_rgb(Y, U, V);
                // Grey output from YUV is the stored luma itself. Going through ref_rgb would mix
                // in chroma and clamping.
                if (out.f.base == colour::GREY8) p = {Y, Y, Y};
            } else
                p = rgb_in(in, s, w, x, y);
            switch (out.f.base) {
            case colour::RGB24:
                d[i * 3] = static_cast<uint8_t>(out.f.swapped ? p.b : p.r);
                d[i * 3 + 1] = static_cast<uint8_t>(p.g);
                d[i * 3 + 2] = static_cast<uint8_t>(out.f.swapped ? p.r : p.b);
                break;
            case colour::PAL8:
                d[i] = static_cast<uint8_t>(ref_entry(p));
                break;
            case colour::RGB16: {
                int word = narrow(p.r, 5) << 11 | narrow(p.g, 6) << 5 | narrow(p.b, 5);
                d[i * 2] = static_cast<uint8_t>(word);
                d[i * 2 + 1] = static_cast<uint8_t>(word >> 8);
                break;
            }
            // Grey output: for YUV input p.r already holds Y, for the others the luma is computed
            // from the colour.
            default:
                d[i] = static_cast<uint8_t>(is_yuv(in.f) ? p.r : ref_y(p));
            }
        }
    return d;
}

// A linear congruential generator whose 32-bit overflow wraps by definition, so one seed gives the
// same bytes on each platform and a failure can be repeated. The byte comes from bits 16 to 23, as
// the lowest bits of such a generator repeat after few steps.
std::vector<uint8_t> noise(std::size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

// Each vector level from the best one down to 0 is held against the reference, which ties level 0
// to the format rules. The next test relies on that when it takes level 0 as its expectation.
TEST(Colour, EveryConversionMatchesTheReference) {
    for (int level = colour::best_vector_level(); level >= 0; --level) {
        SCOPED_TRACE("vector level " + std::to_string(level));
        colour::use_vector_level(level);
        const char* names[] = {"RGB24",    "RGB24S", "PAL8",    "RGB16", "YUV422S",
                               "YUV422SP", "YUV420", "YUV420P", "GREY8"};
        // The widths are even because yuv_at places chroma by pairs. Heights 5, 1 and 3 cover a
        // 4:2:0 frame whose last row has no partner.
        for (auto [w, h] : {std::pair{6, 5}, std::pair{8, 4}, std::pair{2, 1}, std::pair{46, 3},
                            std::pair{1100, 3}}) {
            for (const char* a : names)
                for (const char* b : names) {
                    Fmt in = fmt(a), out = fmt(b);
                    if (colour::same_layout(in.f, out.f)) continue;
                    SCOPED_TRACE(std::string(a) + " -> " + b + " " + std::to_string(w) + "x" +
                                 std::to_string(h));
                    // Three bytes per pixel is the most a format here takes, and one spare row
                    // follows. For 6 x 5 that is 108 bytes, of which RGB24 fills 90, leaving at
                    // least 18 to show an overrun.
                    std::size_t in_size = (static_cast<std::size_t>(h) + 1) * w * 3;
                    std::size_t out_size = (static_cast<std::size_t>(h) + 1) * w * 3;
                    auto src = noise(in_size, static_cast<uint32_t>(w * 31 + h));
                    std::vector<uint8_t> dst(out_size, 0xEE);
                    colour::convert(in.f, out.f, w, h, src.data(), dst.data());
                    EXPECT_EQ(dst, reference(in, out, w, h, src, out_size));
                }
        }
    }
    // The loop ends with level 0 selected, and that choice outlasts the test; this turns the
    // vector forms on again for the tests after it.
    colour::use_vector_forms(true);
}

// The vector forms use integer formulas in place of some tables (widening,
// narrowing, nearest levels, the cube's entries); frames that carry every
// value of each sample check them against the tables, and odd sizes check
// the hand-over to the table sweep.
TEST(Colour, VectorFormsMatchTheTablesOverEveryValue) {
    const char* names[] = {"RGB24",    "RGB24S", "PAL8",    "RGB16", "YUV422S",
                           "YUV422SP", "YUV420", "YUV420P", "GREY8"};
    struct Case {
        // shift is added to the pixel index to form the RGB16 word.
        int w, h, shift;
    };
    // 256 x 256 RGB16 words 0 to 65535 shifted by 0 and 1, so each word
    // also falls on an even pixel where the chroma is taken.
    for (Case c : {Case{256, 256, 0}, Case{256, 256, 1}, Case{7, 5, 0}, Case{515, 3, 0}}) {
        // Odd widths such as 7 and 515 can be used here because the expectation is the output of
        // level 0, not the reference with its even-width offsets.
        std::size_t size = (static_cast<std::size_t>(c.h) + 1) * c.w * 3;
        auto noisy = noise(size, 977u + static_cast<uint32_t>(c.w + c.shift));
        std::vector<uint8_t> words(size);
        // Words are stored low byte first and wrap after 65535. With shift 1 the first pixel holds
        // word 1, so the odd words land on even pixels, and pixel 65535 holds word 0.
        for (std::size_t i = 0; i < size / 2; ++i) {
            words[2 * i] = static_cast<uint8_t>(i + c.shift);
            words[2 * i + 1] = static_cast<uint8_t>((i + c.shift) >> 8);
        }
        for (const char* a : names)
            for (const char* b : names) {
                Fmt in = fmt(a), out = fmt(b);
                if (colour::same_layout(in.f, out.f)) continue;
                SCOPED_TRACE(std::string(a) + " -> " + b + " " + std::to_string(c.w) + "x" +
                             std::to_string(c.h) + "+" + std::to_string(c.shift));
                const auto& src = in.f.base == colour::RGB16 ? words : noisy;
                colour::use_vector_level(0);
                std::vector<uint8_t> want(size, 0xEE);
                colour::convert(in.f, out.f, c.w, c.h, src.data(), want.data());
                // Where the best level is 0 this loop has no pass and nothing is compared.
                for (int level = 1; level <= colour::best_vector_level(); ++level) {
                    SCOPED_TRACE("vector level " + std::to_string(level));
                    colour::use_vector_level(level);
                    std::vector<uint8_t> got(size, 0xEE);
                    colour::convert(in.f, out.f, c.w, c.h, src.data(), got.data());
                    EXPECT_EQ(got, want);
                }
            }
    }
    colour::use_vector_forms(true);
}

// Fixed numbers that do not pass through the reference functions, so a mistake shared by both
// sides of the comparison tests would still show.
TEST(Colour, KnownValues) {
    EXPECT_EQ(colour::rgb_y(255, 0, 0), 76);
    EXPECT_EQ(colour::rgb_u(255, 0, 0), 85);
    EXPECT_EQ(colour::rgb_v(255, 0, 0), 255);
    EXPECT_EQ(colour::rgb_y(255, 255, 255), 255);
    EXPECT_EQ(colour::rgb_u(255, 255, 255), 128);
    EXPECT_EQ(colour::rgb_v(255, 255, 255), 128);
    Fmt grey = fmt("GREY8"), pal = fmt("PAL8");
    // These greys sit on the ties of the cube. 16 is halfway between green 0 and 32 and stays at
    // entry 16. 32 is a green level but a tie for red and blue, which stay at 0: 16 + 25 = 41. 33
    // tips both to 64: 16 + 25 + 5 + 1 = 47.
    uint8_t g[3] = {16, 32, 33}, p[8] = {};
    colour::convert(grey.f, pal.f, 3, 1, g, p);
    EXPECT_EQ(p[0], 16);
    EXPECT_EQ(p[1], 41);
    EXPECT_EQ(p[2], 47);
    Fmt s = fmt("RGB24S"), r = fmt("RGB24");
    uint8_t in[6] = {1, 2, 3, 4, 5, 6}, out[12] = {};
    colour::convert(s.f, r.f, 2, 1, in, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
    int y, u, v;
    colour::entry_yuv(3, y, u, v);
    EXPECT_EQ(y + u + v, 0); // the black entries outside the cube
}

TEST(Colour, SuffixesAndUnknownNames) {
    colour::format f;
    char base[16];
    EXPECT_TRUE(colour::parse("YUV422SP", f, base, sizeof base));
    EXPECT_TRUE(f.planar && f.swapped && f.base == colour::YUV422);
    // The suffix is taken off even though the rest is unknown, so base holds the bare name.
    EXPECT_FALSE(colour::parse("BGR32S", f, base, sizeof base));
    EXPECT_STREQ(base, "BGR32");
}

// The module itself, called on this thread: with no worker the error path
// only leaves its text, which is what these checks read.
std::string setup_error(const char* in, const char* out, const char* w_in = "16",
                        const char* w_out = "16") {
    // The prefix starts each error text, which is why the expected strings below begin with "t".
    std::snprintf(engine_prefix, sizeof engine_prefix, "t");
    // Without this the text of an earlier call would be returned when setup succeeds.
    libgrab_set_error_text("");
    convert_configure("inwidth", w_in);
    convert_configure("inheight", "8");
    convert_configure("outwidth", w_out);
    convert_configure("outheight", "8");
    convert_configure("infmt", in);
    convert_configure("outfmt", out);
    convert_setup();
    // The text is copied out of the shared buffer before the release. The options themselves stay
    // configured after this function returns, which the buffer checks below build on.
    std::string text = engine_error_text;
    convert_release();
    return text;
}

// The order of the calls matters: the module keeps its options between them, and later steps reuse
// the sizes and formats that earlier ones set.
TEST(ConvertModule, RefusalsIdentityAndBuffers) {
    EXPECT_EQ(setup_error("YUV422", "RGB24"),
              "t internal error: only color swapped in-/output supported for YUV422");
    EXPECT_EQ(setup_error("RGB24", "YUV420S"),
              "t internal error: color swapped in-/output not supported for YUV420");
    // The message names PAL8 as RGB8.
    EXPECT_EQ(setup_error("PAL8S", "RGB24"),
              "t internal error: color swapped in-/output not supported for RGB8");
    EXPECT_EQ(setup_error("RGB24P", "RGB24"),
              "t internal error: palettized in-/output not supported for RGB24");
    EXPECT_EQ(setup_error("RGB24", "GREY8P"),
              "t internal error: palettized in-/output not supported for GREY8");
    EXPECT_EQ(setup_error("RGB16S", "RGB24"),
              "t internal error: color swapped in-/output not supported for RGB16");
    // The heights are equal, so one pixel of difference in width is enough to be refused as
    // scaling.
    EXPECT_EQ(setup_error("RGB24", "RGB24", "320", "321"),
              "t internal error: scaling not supported yet");
    // Both widths are 0, so they agree and it is the zero itself that is refused.
    EXPECT_EQ(setup_error("RGB24", "RGB24", "0", "0"), "t internal error: unknown image width");

    libgrab_set_error_text("");
    convert_configure("infmt", "CMYK");
    // An unknown name is refused at once by the configure call, before any setup.
    EXPECT_STREQ(engine_error_text, "t error: unknown color format 'CMYK'");

    char answer[LIBGRAB_TEXT];
    convert_configure("fbs", "3");
    // Room for 16 x 8 pixels of 3 bytes, the size setup_error configures, with one row to spare.
    unsigned char frames[3][16 * 9 * 3] = {};
    unsigned char* table[3] = {frames[0], frames[1], frames[2]};
    // Option values are passed as char pointers, so the pointer table is cast. Its length must
    // agree with the fbs value set above.
    convert_configure("inbuf", reinterpret_cast<const char*>(table));
    // YUV422S to YUV422S is the identity: the source's buffers pass through.
    EXPECT_EQ(setup_error("YUV422S", "YUV422S"), "");
    // setup_error has released the module, so it is set up again from the options that it left
    // behind.
    convert_setup();
    convert_inquire("fbs", answer);
    EXPECT_STREQ(answer, "3");
    unsigned char* out[3] = {};
    convert_inquire("outbuf", reinterpret_cast<char*>(out));
    EXPECT_EQ(out[2], frames[2]);
    // With buffers passed through, the frame index comes back unchanged.
    EXPECT_EQ(convert_frame(2), 2);
    convert_release();
    // A real conversion has one buffer of its own.
    convert_configure("infmt", "RGB24S");
    convert_configure("outfmt", "RGB24");
    convert_setup();
    convert_inquire("fbs", answer);
    EXPECT_STREQ(answer, "1");
    frames[1][0] = 9;
    // Source frame 1 is converted into the single own buffer, whose index is 0. The 9 in the first
    // byte of the swapped pixel must then appear in the third.
    EXPECT_EQ(convert_frame(1), 0);
    convert_inquire("outbuf", reinterpret_cast<char*>(out));
    EXPECT_EQ(out[0][2], 9);
    // After setup infmt reads back as the output format, not as the RGB24S configured above.
    convert_inquire("infmt", answer);
    EXPECT_STREQ(answer, "RGB24");
    convert_exit();
    // A table larger than an option buffer can carry is refused, not tried.
    libgrab_set_error_text("");
    convert_configure("fbs", "2000000000");
    // The size in the text stops at 2147483647, as so many pointers need more bytes than that.
    EXPECT_STREQ(engine_error_text, "t error: Cannot allocate memory (calloc 2147483647 bytes)");
    // Clears the huge count so that it does not stay configured.
    convert_configure("fbs", "0");
}

// Options ending in "str" go by name and the bare ones by number, so setting one form and reading
// the other checks the name tables.
TEST(OtherModules, TablesAndCounts) {
    char answer[LIBGRAB_TEXT];
    std::snprintf(engine_prefix, sizeof engine_prefix, "t");
    libgrab_set_error_text("");
    writer_inquire("file_fmt nr", answer);
    EXPECT_STREQ(answer, "22");
    writer_configure("file_fmt str", "jpg8");
    writer_inquire("file_fmt", answer);
    // Numbers start at 0, so jpg8 is the last of the 22 formats.
    EXPECT_STREQ(answer, "21");
    writer_configure("file_fmt str", "jpg");
    writer_configure("color_fmt", "YUV422S");
    EXPECT_STREQ(engine_error_text, "");
    // The colour format is checked against the file format in force, so jpg has to be selected
    // first.
    writer_configure("color_fmt", "RGB24");
    EXPECT_STREQ(engine_error_text,
                 "t error: Invalid argument (color format 'RGB24' not supported for file format "
                 "'jpg')");
    reader_configure("fbs", "5");
    reader_inquire("fbs", answer);
    // The configured 5 is not taken over: the reader answers 1.
    EXPECT_STREQ(answer, "1");
    reader_inquire("file_fmt nr", answer);
    EXPECT_STREQ(answer, "7");
    stream_configure("format nr", "9");
    stream_inquire("format nr", answer);
    // The count of formats cannot be set; the 9 leaves it at 3.
    EXPECT_STREQ(answer, "3");
    libgrab_set_error_text("");
    stream_configure("rformat str", "disk");
    EXPECT_STREQ(engine_error_text, "t error: unknown transport format 'disk'");
    stream_configure("wformat", "2");
    stream_inquire("wformat str", answer);
    EXPECT_STREQ(answer, "net");
    // Returns the setting to 0, as it would otherwise outlast this test.
    stream_configure("wformat", "0");
}

} // namespace
