// RTjpeg encode and decode of a 640x480 4:2:0 picture beside libjpeg-turbo
// in the same process (fast integer DCT), frames per second. libjpeg runs at
// quality 75 and, for the decode, also at the quality whose PSNR comes
// closest to RTjpeg's at the writer's default; both PSNRs are shown.
#include "rtjpeg.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace {

// One synthetic camera-like picture, built in packed form, feeds both codecs: RTjpeg takes it as
// it is, libjpeg takes planes split from it. Timed loops report frames per second, while PSNR is
// worked out outside them so that it adds nothing to the timing. Both decoders deliver planar
// 4:2:0, which lets one PSNR routine judge them against the same source planes. The RTjpeg calls
// take no handle, so their order matters: set-up, reference reset, encoding, then decoder set-up.
constexpr int W = 640, H = 480;

// A picture with smooth areas, edges and some grain, as a camera gives.
std::vector<uint8_t> packed_picture() {
    // Two bytes a pixel: luma at even offsets, chroma at odd ones, U on even columns and V on odd
    // ones.
    std::vector<uint8_t> p(std::size_t(W) * H * 2);
    // A fixed seed makes each call return the same picture, so the encoders and the PSNR reference
    // agree without sharing a buffer.
    unsigned seed = 1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            seed = seed * 1103515245 + 12345;
            // The top four bits give 0 to 15, hence grain of -8 to 7. Unsigned wrap-around in the
            // step above is well defined.
            int grain = int(seed >> 28) - 8;
            int v = int(128 + 80 * std::sin(x / 37.0) * std::cos(y / 23.0)) +
                    ((x / 64 + y / 48) % 2) * 30;
            std::size_t i = 2 * (std::size_t(y) * W + std::size_t(x));
            p[i] = uint8_t(std::clamp(v + grain, 0, 255));
            p[i + 1] = uint8_t(x % 2 ? 128 + (y % 64) : 128 - (x % 64));
        }
    return p;
}

// The table and quantiser are set up once. The reference reset stays inside the timed loop because
// each pass codes the same picture, and its cost is part of the figure.
void BM_rtjpeg_encode(benchmark::State& state) {
    auto picture = packed_picture();
    std::vector<uint8_t> stream(std::size_t(W) * H * 2);
    uint8_t table[rtjpeg_table_bytes];
    rtjpeg_setup_encoder(table, W, H, rtjpeg_quality(75));
    for (auto _ : state) {
        // Every block coded, as for a moving picture.
        if (!rtjpeg_reset_reference()) {
            state.SkipWithError("no memory for the reference frame");
            // SkipWithError does not end the loop by itself, so the break is needed.
            break;
        }
        benchmark::DoNotOptimize(rtjpeg_encode_yuv(stream.data(), picture.data(), 6, 6));
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Declared early because the decode benchmark needs it, while its definition relies on Planes and
// psnr further down.
double rtjpeg_picture_psnr();

// The picture coded at the writer's default quality, the decoder set up.
struct Coded {
    std::vector<uint8_t> stream = std::vector<uint8_t>(std::size_t(W) * H * 2);
    // 4:2:0 takes one and a half bytes a pixel, here 307200 of luma and 76800 for each chroma
    // plane.
    std::vector<uint8_t> frame = std::vector<uint8_t>(std::size_t(W) * H * 3 / 2);
    std::size_t bytes = 0;
    Coded() {
        auto picture = packed_picture();
        uint8_t table[rtjpeg_table_bytes];
        // The encoder set-up comes first, and the same table is then handed to the decoder set-up.
        rtjpeg_setup_encoder(table, W, H, rtjpeg_quality(75));
        if (!rtjpeg_reset_reference()) return;
        bytes = std::size_t(rtjpeg_encode_yuv(stream.data(), picture.data(), 6, 6));
        rtjpeg_setup_decoder(table, W, H);
    }
    void decode() { rtjpeg_decode_yuv420(stream.data(), bytes, frame.data()); }
};

void BM_rtjpeg_decode(benchmark::State& state) {
    Coded c;
    for (auto _ : state) {
        c.decode();
        benchmark::DoNotOptimize(c.frame.data());
    }
    // Counted from the timed loop alone; the PSNR below codes and decodes the picture afresh
    // afterwards.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["psnr"] = rtjpeg_picture_psnr();
}

// Planar 4:2:0 from the packed picture, fed to libjpeg as raw data.
struct Planes {
    std::vector<uint8_t> y, u, v;
    Planes() : y(std::size_t(W) * H), u(std::size_t(W) * H / 4), v(std::size_t(W) * H / 4) {
        auto p = packed_picture();
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
                y[std::size_t(r) * W + std::size_t(c)] =
                    p[2 * (std::size_t(r) * W + std::size_t(c))];
        // Chroma comes from even rows only, with no averaging. For r = 1, c = 3 the U index is 4 *
        // (640 + 3) + 1 = 2573, which is row 2, column 6 of the packed picture; V sits two bytes
        // on, at column 7.
        for (int r = 0; r < H / 2; ++r)
            for (int c = 0; c < W / 2; ++c) {
                u[std::size_t(r) * W / 2 + std::size_t(c)] =
                    p[4 * (std::size_t(r) * W + std::size_t(c)) + 1];
                v[std::size_t(r) * W / 2 + std::size_t(c)] =
                    p[4 * (std::size_t(r) * W + std::size_t(c)) + 3];
            }
    }
};

// Returns a complete JPEG file in memory. The planes are not const because libjpeg's row pointers
// are not, though they are only read. With the standard error manager a fatal libjpeg error ends
// the process, so there is no failure result to check.
std::vector<uint8_t> jpeg_encode(Planes& pl, int quality = 75) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // Starting from null and zero makes libjpeg allocate the buffer itself, and the caller then
    // owns it.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = W;
    c.image_height = H;
    c.input_components = 3;
    c.in_color_space = JCS_YCbCr;
    // Needs the input colour space set first, and overwrites the other parameters, so the quality,
    // DCT and sampling choices must follow it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.dct_method = JDCT_IFAST;
    // Raw input skips colour conversion and downsampling, leaving the transform and entropy coding
    // as the main work.
    c.raw_data_in = TRUE;
    c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 2;
    c.comp_info[1].h_samp_factor = c.comp_info[1].v_samp_factor = 1;
    c.comp_info[2].h_samp_factor = c.comp_info[2].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    JSAMPROW yr[16], ur[8], vr[8];
    JSAMPARRAY planes[3] = {yr, ur, vr};
    // With 2x2 luma sampling one call takes 16 luma rows and 8 of each chroma. 640 and 480 are
    // both multiples of 16, so no edge padding is needed.
    for (int row = 0; row < H; row += 16) {
        for (int i = 0; i < 16; ++i)
            yr[i] = pl.y.data() + (row + i) * W;
        for (int i = 0; i < 8; ++i) {
            ur[i] = pl.u.data() + (row / 2 + i) * W / 2;
            vr[i] = pl.v.data() + (row / 2 + i) * W / 2;
        }
        jpeg_write_raw_data(&c, planes, 16);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The pointer and size are final only after jpeg_finish_compress, and destroying the
    // compressor does not release this buffer, hence the free below.
    std::vector<uint8_t> r(out, out + size);
    free(out);
    return r;
}

// Each pass also pays for creating and destroying the compressor and copying out the result.
void BM_libjpeg_encode(benchmark::State& state) {
    Planes pl;
    for (auto _ : state)
        benchmark::DoNotOptimize(jpeg_encode(pl));
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Writes into planes the caller has already sized for 640x480 at 4:2:0; the file must have that
// size and sampling, as jpeg_encode produces.
void jpeg_decode(const std::vector<uint8_t>& file, std::vector<uint8_t>& y, std::vector<uint8_t>& u,
                 std::vector<uint8_t>& v) {
    {
        jpeg_decompress_struct d;
        jpeg_error_mgr err;
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, file.data(), file.size());
        jpeg_read_header(&d, TRUE);
        // Set after jpeg_read_header, which resets the decoding parameters to defaults, and before
        // decompression starts, when they take effect. Raw output skips upsampling and colour
        // conversion.
        d.raw_data_out = TRUE;
        d.dct_method = JDCT_IFAST;
        jpeg_start_decompress(&d);
        JSAMPROW yr[16], ur[8], vr[8];
        JSAMPARRAY planes[3] = {yr, ur, vr};
        for (int row = 0; row < H; row += 16) {
            for (int i = 0; i < 16; ++i)
                yr[i] = y.data() + (row + i) * W;
            for (int i = 0; i < 8; ++i) {
                ur[i] = u.data() + (row / 2 + i) * W / 2;
                vr[i] = v.data() + (row / 2 + i) * W / 2;
            }
            jpeg_read_raw_data(&d, planes, 16);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
    }
}

// PSNR of the decoded planes against the source planes, all three counted.
double psnr(const Planes& pl, const uint8_t* y, const uint8_t* u, const uint8_t* v) {
    double sum = 0;
    std::size_t n = 0;
    // Pools the squared errors over 460800 samples, so luma weighs two thirds of the result.
    auto add = [&](const std::vector<uint8_t>& a, const uint8_t* b) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            double d = double(a[i]) - double(b[i]);
            sum += d * d;
        }
        n += a.size();
    };
    add(pl.y, y);
    add(pl.u, u);
    add(pl.v, v);
    // A mean squared error of 65.025 gives 10 * log10(1000) = 30 dB. Identical planes divide by
    // zero and give infinity.
    return 10 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

double rtjpeg_psnr(const Planes& pl) {
    Coded c;
    c.decode();
    const uint8_t* y = c.frame.data();
    // The frame holds its planes back to back: U begins at 307200 and V at 384000.
    return psnr(pl, y, y + W * H, y + W * H + W * H / 4);
}

double rtjpeg_picture_psnr() {
    return rtjpeg_psnr(Planes());
}

double jpeg_psnr(Planes& pl, int quality) {
    std::vector<uint8_t> y(std::size_t(W) * H), u(std::size_t(W) * H / 4),
        v(std::size_t(W) * H / 4);
    jpeg_decode(jpeg_encode(pl, quality), y, u, v);
    return psnr(pl, y.data(), u.data(), v.data());
}

// The libjpeg quality whose PSNR is closest to RTjpeg's.
int equal_psnr_quality(Planes& pl) {
    double want = rtjpeg_psnr(pl);
    int best = 75;
    // A full scan, encoding and decoding twice for each quality from 5 to 100. The strict
    // comparison keeps the earlier choice on a tie.
    for (int q = 5; q <= 100; ++q)
        if (std::abs(jpeg_psnr(pl, q) - want) < std::abs(jpeg_psnr(pl, best) - want)) best = q;
    return best;
}

// The file is encoded once before timing, and the output planes are reused, so the loop measures
// decoding together with the decompressor's creation and teardown.
void libjpeg_decode_at(benchmark::State& state, int quality) {
    Planes pl;
    auto file = jpeg_encode(pl, quality);
    std::vector<uint8_t> y(std::size_t(W) * H), u(std::size_t(W) * H / 4),
        v(std::size_t(W) * H / 4);
    for (auto _ : state) {
        jpeg_decode(file, y, u, v);
        benchmark::DoNotOptimize(y.data());
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quality"] = quality;
    state.counters["psnr"] = jpeg_psnr(pl, quality);
}

void BM_libjpeg_decode(benchmark::State& state) {
    libjpeg_decode_at(state, 75);
}

void BM_libjpeg_decode_equal_psnr(benchmark::State& state) {
    Planes pl;
    // The quality search finishes before the timed loop begins.
    libjpeg_decode_at(state, equal_psnr_quality(pl));
}

} // namespace

BENCHMARK(BM_rtjpeg_encode);
BENCHMARK(BM_libjpeg_encode);
BENCHMARK(BM_rtjpeg_decode);
BENCHMARK(BM_libjpeg_decode);
BENCHMARK(BM_libjpeg_decode_equal_psnr);
BENCHMARK_MAIN();
