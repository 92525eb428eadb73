// Colour conversion arithmetic: 16-bit fixed point tables built once, and one
// row-at-a-time sweep that goes through RGB or YUV as the pair needs.
#include "colour.h"

#include "colour_rows.h"
#include "colour_simd.h"

#include <cstring>
#include <utility>
#include <vector>

namespace colour {

// Converts whole pictures between six pixel layouts, some with a swapped or planar variant.
// convert offers the picture to a vector sweep, then to fast_path, and otherwise pairs a read
// function with a write function for each row, meeting in RGB or in YUV. The arithmetic rests on
// the table set t, which init_tables fills once, so the public functions that look something up in
// t call it first. Those for single colours use the same tables as the row code and give the same
// values. names and bits are indexed by the base number that parse finds.
const char* const names[FORMAT_COUNT] = {"RGB24", "PAL8", "RGB16", "YUV422", "YUV420", "GREY8"};
const int bits[FORMAT_COUNT] = {24, 8, 16, 16, 12, 8};
// Five levels each for red and blue and nine for green make 5 * 9 * 5 = 225 palette colours, which
// entry_of places at entries 16 to 240.
const int rb_levels[5] = {0, 64, 128, 192, 255};
const int g_levels[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};

namespace {

struct tables {
    bool built = false;
    bool simd = false;
    int level = 0;
    int32_t ry[256], gy[256], by[256], ru[256], gu[256], buv[256], gv[256], bv[256];
    int32_t crv[256], cbu[256], cgv[256], cgu[256];
    uint8_t range[1408];
    uint8_t w5[32], w6[64], n5[256], n6[256];
    uint8_t near_rb[256], near_g[256];
    uint8_t er[256], eg[256], eb[256], ey[256], eu[256], ev[256];
    uint16_t e16[256];
};
tables t;

// Clamps by lookup, the offset of 256 making room for negative values: range answers 0 for v from
// -256 to -1, v itself up to 255, and 255 up to 639. The sums in to_rgb stay between -227 and 480
// for byte inputs, well inside that.
inline int clamp(int v) {
    return t.range[v + 256];
}

inline int y_of(int r, int g, int b) {
    return (t.ry[r] + t.gy[g] + t.by[b]) >> 16;
}
inline int u_of(int r, int g, int b) {
    return (t.ru[r] + t.gu[g] + t.buv[b]) >> 16;
}
inline int v_of(int r, int g, int b) {
    return (t.buv[r] + t.gv[g] + t.bv[b]) >> 16;
}

inline void to_rgb(int y, int u, int v, uint8_t* p) {
    p[0] = static_cast<uint8_t>(clamp(y + t.crv[v]));
    p[1] = static_cast<uint8_t>(clamp(y + ((t.cgu[u] + t.cgv[v]) >> 16)));
    p[2] = static_cast<uint8_t>(clamp(y + t.cbu[u]));
}

// Numbers the nearest palette colour with green counting by 25, red by 5 and blue by 1. For 200,
// 100, 30 the nearest levels are 192, 96 and 0, with indexes 3, 3 and 0, so the entry is 16 + 75 +
// 15 + 0 = 106. init_tables undoes this with divisions and remainders.
inline uint8_t entry_of(int r, int g, int b) {
    return static_cast<uint8_t>(16 + 25 * t.near_g[g] + 5 * t.near_rb[r] + t.near_rb[b]);
}

inline uint16_t word_of(int r, int g, int b) {
    return static_cast<uint16_t>(t.n5[r] << 11 | t.n6[g] << 5 | t.n5[b]);
}

// Answers the index of the level, not its value. Only a strictly smaller distance replaces the
// best, so a tie keeps the lower level: 32 lies midway between 0 and 64 and gives index 0.
int nearest_level(int v, const int* levels, int count) {
    int best = 0;
    for (int i = 1; i < count; ++i) {
        int d = v - levels[i] < 0 ? levels[i] - v : v - levels[i];
        int db = v - levels[best] < 0 ? levels[best] - v : v - levels[best];
        if (d < db) best = i;
    }
    return best;
}

// One decoded row: either RGB triples or Y per pixel with U and V per pair.
// Passed by value, so the stores through byte pointers cannot alias it and
// the loops keep the pointers in registers.
struct row {
    uint8_t* rgb;
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    std::size_t chroma;
};

std::size_t plane(int w, int h) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

// --- reading a row of each layout

void read_rgb(format f, const uint8_t* src, int w, int y, uint8_t* rgb) {
    std::size_t o = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    switch (f.base) {
    case RGB24: {
        const uint8_t* s = src + o * 3;
        if (f.swapped) {
            for (int x = 0; x < w; ++x, s += 3, rgb += 3) {
                rgb[0] = s[2];
                rgb[1] = s[1];
                rgb[2] = s[0];
            }
        } else
            std::memcpy(rgb, s, static_cast<std::size_t>(w) * 3);
        return;
    }
    case PAL8:
        for (int x = 0; x < w; ++x, rgb += 3) {
            int e = src[o + x];
            rgb[0] = t.er[e];
            rgb[1] = t.eg[e];
            rgb[2] = t.eb[e];
        }
        return;
    case RGB16: {
        const uint8_t* s = src + o * 2;
        for (int x = 0; x < w; ++x, s += 2, rgb += 3) {
            unsigned word = s[0] | s[1] << 8;
            rgb[0] = t.w5[word >> 11];
            rgb[1] = t.w6[(word >> 5) & 63];
            rgb[2] = t.w5[word & 31];
        }
        return;
    }
    case GREY8:
        for (int x = 0; x < w; ++x, rgb += 3)
            rgb[0] = rgb[1] = rgb[2] = src[o + x];
        return;
    }
}

void read_yuv(format f, const uint8_t* src, int w, int h, int y, row r) {
    std::size_t W = static_cast<std::size_t>(w);
    int pairs = w / 2, half = w & 1;
    switch (f.base) {
    case YUV422:
        if (!f.planar) {
            const uint8_t* s = src + static_cast<std::size_t>(y) * W * 2;
            for (int q = 0; q < pairs; ++q, s += 4) {
                r.y[2 * q] = s[0];
                r.u[q] = s[1];
                r.y[2 * q + 1] = s[2];
                r.v[q] = s[3];
            }
            if (half) {
                r.y[W - 1] = s[0];
                r.u[pairs] = s[1];
                r.v[pairs] = 128;
            }
        } else {
            // In this layout the V plane comes before the U plane and chroma widths are rounded
            // down, so an odd last column has no stored colour and gets the neutral 128. Planar
            // YUV420 below differs in both: U comes first and sizes are rounded up. write_yuv must
            // match each.
            std::size_t cw = W / 2;
            const uint8_t* sy = src + static_cast<std::size_t>(y) * W;
            const uint8_t* sv = src + plane(w, h) + static_cast<std::size_t>(y) * cw;
            const uint8_t* su = src + plane(w, h) + cw * static_cast<std::size_t>(h) +
                                static_cast<std::size_t>(y) * cw;
            std::memcpy(r.y, sy, W);
            std::memcpy(r.u, su, cw);
            std::memcpy(r.v, sv, cw);
            if (half) r.u[pairs] = r.v[pairs] = 128;
        }
        return;
    case YUV420: {
        std::size_t pair_row = static_cast<std::size_t>(y / 2);
        if (!f.planar) {
            // Each pair of rows takes 3 * W bytes: the even row's luma interleaved with the shared
            // chroma as Y V Y U, then the odd row's plain luma. With W = 4, row 3 belongs to the
            // pair starting at byte 12 and its luma starts at 12 + 8 = 20. V precedes U here,
            // unlike in packed YUV422.
            const uint8_t* even = src + pair_row * W * 3;
            if (y & 1) std::memcpy(r.y, even + 2 * W, W);
            const uint8_t* s = even;
            for (int q = 0; q < pairs; ++q, s += 4) {
                if (!(y & 1)) {
                    r.y[2 * q] = s[0];
                    r.y[2 * q + 1] = s[2];
                }
                r.v[q] = s[1];
                r.u[q] = s[3];
            }
            if (half) {
                if (!(y & 1)) r.y[W - 1] = s[0];
                r.v[pairs] = s[1];
                r.u[pairs] = 128;
            }
        } else {
            // Both chroma planes are rounded up, as the RTjpeg decoder
            // writes them: an odd last column and row have colours.
            std::size_t cw = (W + 1) / 2;
            std::size_t crows = static_cast<std::size_t>(h + 1) / 2;
            std::memcpy(r.y, src + static_cast<std::size_t>(y) * W, W);
            const uint8_t* su = src + plane(w, h) + pair_row * cw;
            const uint8_t* sv = src + plane(w, h) + cw * crows + pair_row * cw;
            std::memcpy(r.u, su, cw);
            std::memcpy(r.v, sv, cw);
        }
        return;
    }
    case PAL8: {
        const uint8_t* s = src + static_cast<std::size_t>(y) * W;
        for (int x = 0; x < w; ++x)
            r.y[x] = t.ey[s[x]];
        // The left pixel of each pair supplies the chroma, with no averaging; the default case
        // does the same for RGB input. An odd last pixel forms a pair of its own.
        for (int q = 0; q < pairs + half; ++q) {
            r.u[q] = t.eu[s[2 * q]];
            r.v[q] = t.ev[s[2 * q]];
        }
        return;
    }
    case GREY8:
        std::memcpy(r.y, src + static_cast<std::size_t>(y) * W, W);
        std::memset(r.u, 128, r.chroma);
        std::memset(r.v, 128, r.chroma);
        return;
    default: {
        read_rgb(f, src, w, y, r.rgb);
        const uint8_t* p = r.rgb;
        for (int x = 0; x < w; ++x, p += 3) {
            r.y[x] = static_cast<uint8_t>(y_of(p[0], p[1], p[2]));
            if (!(x & 1)) {
                r.u[x / 2] = static_cast<uint8_t>(u_of(p[0], p[1], p[2]));
                r.v[x / 2] = static_cast<uint8_t>(v_of(p[0], p[1], p[2]));
            }
        }
    }
    }
}

void yuv_row_to_rgb(row r, int w, uint8_t* rgb) {
    for (int x = 0; x < w; ++x, rgb += 3)
        to_rgb(r.y[x], r.u[x / 2], r.v[x / 2], rgb);
}

// --- writing a row of each layout

void write_rgb(format f, uint8_t* dst, int w, int y, const uint8_t* rgb) {
    std::size_t o = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    switch (f.base) {
    case RGB24: {
        uint8_t* d = dst + o * 3;
        if (f.swapped) {
            for (int x = 0; x < w; ++x, d += 3, rgb += 3) {
                d[0] = rgb[2];
                d[1] = rgb[1];
                d[2] = rgb[0];
            }
        } else
            std::memcpy(d, rgb, static_cast<std::size_t>(w) * 3);
        return;
    }
    case PAL8:
        for (int x = 0; x < w; ++x, rgb += 3)
            dst[o + x] = entry_of(rgb[0], rgb[1], rgb[2]);
        return;
    case RGB16: {
        uint8_t* d = dst + o * 2;
        for (int x = 0; x < w; ++x, d += 2, rgb += 3) {
            uint16_t word = word_of(rgb[0], rgb[1], rgb[2]);
            d[0] = static_cast<uint8_t>(word);
            d[1] = static_cast<uint8_t>(word >> 8);
        }
        return;
    }
    case GREY8:
        for (int x = 0; x < w; ++x, rgb += 3)
            dst[o + x] = static_cast<uint8_t>(y_of(rgb[0], rgb[1], rgb[2]));
        return;
    }
}

void write_yuv(format f, uint8_t* dst, int w, int h, int y, row r) {
    std::size_t W = static_cast<std::size_t>(w);
    int pairs = w / 2, half = w & 1;
    switch (f.base) {
    case GREY8:
        std::memcpy(dst + static_cast<std::size_t>(y) * W, r.y, W);
        return;
    case YUV422:
        if (!f.planar) {
            uint8_t* d = dst + static_cast<std::size_t>(y) * W * 2;
            for (int q = 0; q < pairs; ++q, d += 4) {
                d[0] = r.y[2 * q];
                d[1] = r.u[q];
                d[2] = r.y[2 * q + 1];
                d[3] = r.v[q];
            }
            if (half) {
                d[0] = r.y[W - 1];
                d[1] = r.u[pairs];
            }
        } else {
            std::size_t cw = W / 2;
            std::memcpy(dst + static_cast<std::size_t>(y) * W, r.y, W);
            std::memcpy(dst + plane(w, h) + static_cast<std::size_t>(y) * cw, r.v, cw);
            std::memcpy(dst + plane(w, h) + cw * static_cast<std::size_t>(h) +
                            static_cast<std::size_t>(y) * cw,
                        r.u, cw);
        }
        return;
    case YUV420: {
        std::size_t pair_row = static_cast<std::size_t>(y / 2);
        if (!f.planar) {
            uint8_t* even = dst + pair_row * W * 3;
            // The colour of a row pair is that of its even row, so an odd row stores only its
            // luma; the planar branch returns early for the same reason.
            if (y & 1) {
                std::memcpy(even + 2 * W, r.y, W);
                return;
            }
            uint8_t* d = even;
            for (int q = 0; q < pairs; ++q, d += 4) {
                d[0] = r.y[2 * q];
                d[1] = r.v[q];
                d[2] = r.y[2 * q + 1];
                d[3] = r.u[q];
            }
            if (half) {
                d[0] = r.y[W - 1];
                d[1] = r.v[pairs];
            }
        } else {
            std::size_t cw = (W + 1) / 2;
            std::size_t crows = static_cast<std::size_t>(h + 1) / 2;
            std::memcpy(dst + static_cast<std::size_t>(y) * W, r.y, W);
            if (y & 1) return;
            std::memcpy(dst + plane(w, h) + pair_row * cw, r.u, cw);
            std::memcpy(dst + plane(w, h) + cw * crows + pair_row * cw, r.v, cw);
        }
        return;
    }
    }
}

bool is_yuv(int base) {
    return base == YUV422 || base == YUV420;
}

// The two conversions a grab to JPEG or PPM spends its time in, without the
// detour through a row buffer.
bool fast_path(format in, format out, int w, int h, const uint8_t* src, uint8_t* dst) {
    std::size_t n = plane(w, h);
    if (in.base == RGB24 && out.base == RGB24 && in.swapped != out.swapped) {
        std::size_t done = t.simd ? simd::swap_rb(src, dst, n) : 0;
        src += 3 * done;
        dst += 3 * done;
        for (std::size_t i = done; i < n; ++i, src += 3, dst += 3) {
            uint8_t a = src[0], b = src[1], c = src[2];
            dst[0] = c;
            dst[1] = b;
            dst[2] = a;
        }
        return true;
    }
    // The width must be even because pixel pairs are counted across the whole picture. An odd row
    // ends with only Y and U, so the next row would no longer start on a multiple of four bytes.
    if (in.base == YUV422 && !in.planar && out.base == RGB24 && (w & 1) == 0 && t.simd) {
        std::size_t done = simd::yuyv_to_rgb(src, dst, n, out.swapped);
        for (std::size_t i = done; i < n; ++i) {
            const uint8_t* pair = src + 4 * (i / 2);
            uint8_t* p = dst + 3 * i;
            to_rgb(src[2 * i], pair[1], pair[3], p);
            if (out.swapped) std::swap(p[0], p[2]);
        }
        return true;
    }
    if (in.base == RGB24 && out.base == GREY8 && t.simd) {
        std::size_t done = simd::rgb_to_grey(src, dst, n, in.swapped);
        int ri = in.swapped ? 2 : 0, bi = in.swapped ? 0 : 2;
        for (std::size_t i = done; i < n; ++i)
            dst[i] = static_cast<uint8_t>(y_of(src[3 * i + ri], src[3 * i + 1], src[3 * i + bi]));
        return true;
    }
    if (in.base == RGB24 && out.base == YUV422 && !out.planar && (w & 1) == 0) {
        int ri = in.swapped ? 2 : 0, bi = in.swapped ? 0 : 2;
        std::size_t done = t.simd ? simd::rgb_to_yuyv(src, dst, n, in.swapped) : 0;
        src += 3 * done;
        dst += 2 * done;
        // Two pixels are taken per step, so done has to be even here; n is even because w is. Both
        // chroma values come from the first pixel, as in read_yuv.
        for (std::size_t i = done; i < n; i += 2, src += 6, dst += 4) {
            int r0 = src[ri], g0 = src[1], b0 = src[bi];
            int r1 = src[3 + ri], g1 = src[4], b1 = src[3 + bi];
            dst[0] = static_cast<uint8_t>(y_of(r0, g0, b0));
            dst[1] = static_cast<uint8_t>(u_of(r0, g0, b0));
            dst[2] = static_cast<uint8_t>(y_of(r1, g1, b1));
            dst[3] = static_cast<uint8_t>(v_of(r0, g0, b0));
        }
        return true;
    }
    return false;
}

} // namespace

void init_tables() {
    if (t.built) return;
    for (int v = 0; v < 256; ++v) {
        t.ry[v] = 19595 * v;
        t.gy[v] = 38470 * v;
        t.by[v] = 7471 * v + 32768;
        t.ru[v] = -11059 * v;
        t.gu[v] = -21709 * v;
        // One table serves blue in U and red in V, as both weigh one half. The constant is 128 *
        // 65536 + 32767, the chroma offset plus just under a half: pure blue gives 32768 * 255 +
        // 8421375 = 16777215, which shifts down to 255. One more would give 256 and wrap to 0 in a
        // byte.
        t.buv[v] = 32768 * v + 8421375;
        t.gv[v] = -27439 * v;
        t.bv[v] = -5329 * v;
        int x = v - 128;
        t.crv[v] = (91881 * x + 32768) >> 16;
        t.cbu[v] = (116130 * x + 32768) >> 16;
        // The two green parts stay unshifted, so to_rgb adds them at full precision and rounds
        // once; the rounding half is therefore in cgu alone.
        t.cgv[v] = -46802 * x;
        t.cgu[v] = -22554 * x + 32768;
    }
    std::size_t k = 0;
    for (int i = 0; i < 256; ++i)
        t.range[k++] = 0;
    for (int i = 0; i < 256; ++i)
        t.range[k++] = static_cast<uint8_t>(i);
    for (int i = 0; i < 384; ++i)
        t.range[k++] = 255;
    for (int i = 0; i < 384; ++i)
        t.range[k++] = 0;
    for (int i = 0; i < 128; ++i)
        t.range[k++] = static_cast<uint8_t>(i);
    // Widens by x * 255 / 31, rounded to nearest; doubling both sides lets the half be added as
    // the whole number 31. For 16 this is (8160 + 31) / 62 = 132, and n5 below takes 132 back to
    // (8184 + 255) / 510 = 16.
    for (int x = 0; x < 32; ++x)
        t.w5[x] = static_cast<uint8_t>((x * 255 * 2 + 31) / 62);
    for (int x = 0; x < 64; ++x)
        t.w6[x] = static_cast<uint8_t>((x * 255 * 2 + 63) / 126);
    for (int v = 0; v < 256; ++v) {
        t.n5[v] = static_cast<uint8_t>((v * 31 * 2 + 255) / 510);
        t.n6[v] = static_cast<uint8_t>((v * 63 * 2 + 255) / 510);
        t.near_rb[v] = static_cast<uint8_t>(nearest_level(v, rb_levels, 5));
        t.near_g[v] = static_cast<uint8_t>(nearest_level(v, g_levels, 9));
    }
    for (int e = 0; e < 256; ++e) {
        t.er[e] = t.eg[e] = t.eb[e] = t.ey[e] = t.eu[e] = t.ev[e] = 0;
        t.e16[e] = 0;
        // Entries outside 16 to 240 have no colour in the cube and keep zeros in every table,
        // including U and V, where zero is not the neutral value.
        if (e < 16 || e > 240) continue;
        int i = e - 16, g = i / 25, r = (i % 25) / 5, b = i % 5;
        t.er[e] = static_cast<uint8_t>(rb_levels[r]);
        t.eg[e] = static_cast<uint8_t>(g_levels[g]);
        t.eb[e] = static_cast<uint8_t>(rb_levels[b]);
        t.e16[e] = word_of(t.er[e], t.eg[e], t.eb[e]);
        t.ey[e] = static_cast<uint8_t>(y_of(t.er[e], t.eg[e], t.eb[e]));
        t.eu[e] = static_cast<uint8_t>(u_of(t.er[e], t.eg[e], t.eb[e]));
        t.ev[e] = static_cast<uint8_t>(v_of(t.er[e], t.eg[e], t.eb[e]));
    }
    // Must be set before the next line, since use_vector_level calls init_tables again and would
    // otherwise recurse without end.
    t.built = true;
    use_vector_level(best_vector_level());
}

int best_vector_level() {
    if (rows::avx512_available()) return 3;
    if (rows::avx2_available()) return 2;
    if (simd::available()) return 1;
    return 0;
}

void use_vector_level(int level) {
    // Builds the tables before storing the level, because init_tables itself picks the best level;
    // done later, it would overwrite the caller's choice. Requests are held between 0 and what the
    // processor offers, so 3 becomes 2 where only AVX2 is found.
    init_tables();
    int best = best_vector_level();
    t.level = level < 0 ? 0 : (level > best ? best : level);
    t.simd = t.level >= 1;
}

void use_vector_forms(bool on) {
    use_vector_level(on ? best_vector_level() : 0);
}

// Strips a final P and then a final S, in that order: RGB24SP is accepted as swapped and planar,
// while RGB24PS leaves RGB24P and fails. base_out receives the stripped name even on failure, cut
// to fit, so base_size must be at least 1. The comparison uses the uncut name, so a short base_out
// does not affect the match.
bool parse(const char* name, format& f, char* base_out, std::size_t base_size) {
    std::size_t n = std::strlen(name);
    f = format{};
    if (n > 0 && name[n - 1] == 'P') {
        f.planar = true;
        --n;
    }
    if (n > 0 && name[n - 1] == 'S') {
        f.swapped = true;
        --n;
    }
    std::size_t m = n < base_size - 1 ? n : base_size - 1;
    std::memcpy(base_out, name, m);
    base_out[m] = '\0';
    for (int i = 0; i < FORMAT_COUNT; ++i) {
        if (std::strlen(names[i]) == n && std::strncmp(names[i], name, n) == 0) {
            f.base = i;
            return true;
        }
    }
    return false;
}

// Compares only the flags that change the bytes: swapped matters for RGB24 and planar for the YUV
// layouts. GREY8 and GREY8P therefore count as the same.
bool same_layout(format a, format b) {
    if (a.base != b.base) return false;
    if (a.base == RGB24) return a.swapped == b.swapped;
    if (is_yuv(a.base)) return a.planar == b.planar;
    return true;
}

void convert(format in, format out, int w, int h, const uint8_t* src, uint8_t* dst) {
    init_tables();
    if (w <= 0 || h <= 0) return;
    // The red-blue exchange is quicker in place, five pixels per shuffle,
    // than taken apart into planes.
    bool swap = in.base == RGB24 && out.base == RGB24;
    // A sweep that answers false passes the picture on. At level 3 the AVX2 sweep is not tried
    // after that; fast_path comes next.
    if (!swap && t.level >= 3 && rows::avx512::sweep(in, out, w, h, src, dst)) return;
    if (!swap && t.level == 2 && rows::avx2::sweep(in, out, w, h, src, dst)) return;
    if (fast_path(in, out, w, h, src, dst)) return;
    std::size_t W = static_cast<std::size_t>(w), C = (W + 1) / 2;
    // One allocation holds the RGB triples, the luma and both chroma rows. For w = 5, C is 3 and
    // the 26 bytes start rgb at 0, y at 15, u at 20 and v at 23.
    std::vector<uint8_t> storage(W * 4 + 2 * C);
    row r{storage.data(), storage.data() + 3 * W, storage.data() + 4 * W,
          storage.data() + 4 * W + C, C};
    // YUV output goes through read_yuv whatever the input, so RGB is turned into Y, U and V there.
    // Grey output from YUV input also takes this way and simply copies the luma, avoiding the
    // rounding and clamping of a trip through RGB.
    bool via_yuv = is_yuv(out.base) || (out.base == GREY8 && is_yuv(in.base));
    for (int y = 0; y < h; ++y) {
        if (via_yuv) {
            read_yuv(in, src, w, h, y, r);
            write_yuv(out, dst, w, h, y, r);
        } else if (is_yuv(in.base)) {
            read_yuv(in, src, w, h, y, r);
            yuv_row_to_rgb(r, w, r.rgb);
            write_rgb(out, dst, w, y, r.rgb);
        } else {
            read_rgb(in, src, w, y, r.rgb);
            write_rgb(out, dst, w, y, r.rgb);
        }
    }
}

// The comma operator makes sure the tables exist before the lookup. The arguments index them
// directly, so here and in the similar functions below they must be 0 to 255.
int rgb_y(int r, int g, int b) {
    return init_tables(), y_of(r, g, b);
}
int rgb_u(int r, int g, int b) {
    return init_tables(), u_of(r, g, b);
}
int rgb_v(int r, int g, int b) {
    return init_tables(), v_of(r, g, b);
}
void yuv_rgb(int y, int u, int v, int& r, int& g, int& b) {
    init_tables();
    uint8_t p[3];
    to_rgb(y, u, v, p);
    r = p[0];
    g = p[1];
    b = p[2];
}
int nearest_entry(int r, int g, int b) {
    return init_tables(), entry_of(r, g, b);
}
void entry_rgb(int e, int& r, int& g, int& b) {
    init_tables();
    r = t.er[e & 255];
    g = t.eg[e & 255];
    b = t.eb[e & 255];
}
void entry_yuv(int e, int& y, int& u, int& v) {
    init_tables();
    y = t.ey[e & 255];
    u = t.eu[e & 255];
    v = t.ev[e & 255];
}
uint16_t rgb16_word(int r, int g, int b) {
    return init_tables(), word_of(r, g, b);
}
void rgb16_widen(uint16_t word, int& r, int& g, int& b) {
    init_tables();
    r = t.w5[word >> 11];
    g = t.w6[(word >> 5) & 63];
    b = t.w5[word & 31];
}

} // namespace colour
