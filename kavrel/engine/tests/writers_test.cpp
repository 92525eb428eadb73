// Every writer's output, read back by the matching reader or decoded with
// the image library that reads the format.
#include "colour.h"
#include "driver_run.h"

#include <cmath>
#include <cstdio>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

namespace {

using Args = std::vector<std::string>;

// A smooth picture, so lossy output can be compared with its source.
std::vector<uint8_t> gradient(int w, int h, int seed) {
    std::vector<uint8_t> v(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &v[(static_cast<std::size_t>(y) * w + x) * 3];
            // Dividing by w - 1 makes the last column exactly 255. Width and height must therefore
            // be at least 2, or this divides by zero.
            p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            // The seed shifts blue by 40 a frame, so a writer that mixes up frames is caught: the
            // top left pixel has blue 0 in frame 0 and 40 in frame 1.
            p[2] = static_cast<uint8_t>((x + y + seed * 40) & 255);
        }
    return v;
}

// Gives the name the engine should have used for frame n, such as p_0001.gif for "p_%04d.gif" and
// 1. The pattern must take at most one int, and names beyond 63 characters are cut.
std::string frame_file(const char* pattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// Each frame is w * h * 3 bytes of RGB24 without a header, and its index is the number in the
// source file's name.
struct Picture {
    int w, h;
    std::vector<std::vector<uint8_t>> frames;
};

// Writes src0.ppm, src1.ppm and so on, and keeps the same rasters in memory as the reference for
// later comparisons.
Picture write_ppm_input(const Scratch& s, int w, int h, int frames) {
    Picture p{w, h, {}};
    for (int n = 0; n < frames; ++n) {
        p.frames.push_back(gradient(w, h, n));
        s.write(frame_file("src%d.ppm", n), ppm_file(w, h, p.frames.back()));
    }
    return p;
}

// Runs one whole conversion in the engine and returns its result unchecked, so the caller looks at
// the status. File names may hold a %d for the frame number.
DriverResult convert(const Scratch& s, const Picture& p, const std::string& in_fmt,
                     const std::string& in_name, const std::string& out_fmt,
                     const std::string& out_name, Args more = {}) {
    Args a{"set", "always_abort",   "0",
           "set", "width",          std::to_string(p.w),
           "set", "height",         std::to_string(p.h),
           "set", "input_file_fmt", in_fmt,
           "set", "inputname",      in_name,
           "set", "conv_file_fmt",  out_fmt,
           "set", "convname",       out_name};
    // Extra settings must go in before "ctl s" starts the run. Coming after the basic ones, they
    // can also override them.
    a.insert(a.end(), more.begin(), more.end());
    a.insert(a.end(), {"ctl", "s", "wait"});
    return s.run(a);
}

// Computes the reference by calling colour::convert directly on the kept raster, without any
// reader or writer. It thus tests how files are written and not whether the colour formulas are
// right.
std::vector<uint8_t> expected(const Picture& p, int n, const char* fmt) {
    colour::format in, out;
    char base[16];
    colour::parse("RGB24", in, base, sizeof base);
    colour::parse(fmt, out, base, sizeof base);
    std::size_t w = static_cast<std::size_t>(p.w), h = static_cast<std::size_t>(p.h);
    // The buffer has 3 bytes a pixel and a spare row, whatever the format needs. The result is
    // therefore longer than the picture, and callers cut it with prefix() before comparing.
    std::vector<uint8_t> dst((h + 1) * w * 3, 0);
    colour::convert(in, out, p.w, p.h, p.frames[n].data(), dst.data());
    return dst;
}

// A vector shorter than n is returned whole, so a size error shows as a failed comparison and not
// as a read past the end.
std::vector<uint8_t> prefix(const std::vector<uint8_t>& v, std::size_t n) {
    return std::vector<uint8_t>(v.begin(), v.begin() + static_cast<long>(std::min(n, v.size())));
}

// Each format is written from the PPM source, then read back and written again. The first file is
// checked against the reference and the second against the first, so a reader that loses or shifts
// bytes is noticed.
TEST(Writers, RawAndPnmReadBackByTheirReaders) {
    Scratch s;
    Picture p = write_ppm_input(s, 64, 48, 2);
    std::size_t px = 64 * 48;
    // The reader can have another name than the writer, as with rawyuv422 and rawyuv. The pixel
    // field names the colour format of the payload, bytes is its size per frame, and header is
    // what comes before it: "P5\n64 48\n255\n" has 3 + 6 + 4 = 13 bytes.
    struct Case {
        const char* writer;
        const char* reader;
        const char* pixel;
        std::size_t bytes;
        std::size_t header;
    };
    const Case cases[] = {
        {"raw8", "raw8", "PAL8", px, 0},         {"raw16", "raw16", "RGB16", px * 2, 0},
        {"raw24", "raw24", "RGB24S", px * 3, 0}, {"rawyuv422", "rawyuv", "YUV422S", px * 2, 0},
        {"pgm", "pgm", "GREY8", px, 13},         {"ppm", "ppm", "RGB24", px * 3, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        std::string first = std::string("a%d.") + c.writer, second = std::string("b%d.") + c.writer;
        auto r1 = convert(s, p, "ppm", "src%d.ppm", c.writer, first);
        ASSERT_EQ(r1.status, 0) << r1.err;
        auto r2 = convert(s, p, c.reader, first, c.writer, second);
        ASSERT_EQ(r2.status, 0) << r2.err;
        for (int n = 0; n < 2; ++n) {
            auto a = s.read(frame_file(first.c_str(), n));
            // The size has to be settled first, because the next check steps over the header
            // without looking at the length.
            ASSERT_EQ(a.size(), c.bytes + c.header);
            EXPECT_EQ(std::vector<uint8_t>(a.begin() + static_cast<long>(c.header), a.end()),
                      prefix(expected(p, n, c.pixel), c.bytes));
            EXPECT_EQ(s.read(frame_file(second.c_str(), n)), a);
        }
    }
    auto pgm = s.read("a0.pgm");
    EXPECT_EQ(std::string(pgm.begin(), pgm.begin() + 13), "P5\n64 48\n255\n");
}

TEST(Writers, PnmReaderSkipsHeaderFieldsAndComments) {
    Scratch s;
    // Here p only supplies the width and height for convert(). The engine reads the hand-made
    // odd0.ppm, which holds the same raster as frame 0.
    Picture p = write_ppm_input(s, 32, 32, 1);
    // The fields may be split by any blanks.
    auto raster = gradient(32, 32, 0);
    // This header still has 13 bytes like the usual one, and only the places of the blanks and
    // line ends differ. The output must come back in the writer's own layout.
    std::string header = "P6 32\n32 255\n";
    std::vector<uint8_t> f(header.begin(), header.end());
    f.insert(f.end(), raster.begin(), raster.end());
    s.write("odd0.ppm", f);
    auto r = convert(s, p, "ppm", "odd%d.ppm", "ppm", "o%d.ppm");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.read("o0.ppm"), ppm_file(32, 32, raster));
    // A comment line is skipped: the raster starts after the header.
    std::string commented = "P6\n# c\n32 32\n255\n";
    // The comment makes this header 17 bytes long. A reader that counted on 13 would start the
    // raster 4 bytes early and shift every pixel.
    std::vector<uint8_t> c(commented.begin(), commented.end());
    c.insert(c.end(), raster.begin(), raster.end());
    s.write("odd0.ppm", c);
    r = convert(s, p, "ppm", "odd%d.ppm", "ppm", "o%d.ppm");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.read("o0.ppm"), ppm_file(32, 32, raster));
}

TEST(Writers, GreyAndPlanarYuvFiles) {
    Scratch s;
    // The odd height is the point here: 47 lines need 24 chroma lines, so rounding down would lose
    // the last one.
    Picture p = write_ppm_input(s, 64, 47, 1);
    auto r = convert(s, p, "ppm", "src%d.ppm", "rawgrey", "g%d");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.read("g0"), prefix(expected(p, 0, "GREY8"), 64 * 47));
    auto y = convert(s, p, "ppm", "src%d.ppm", "rawyuv", "y%d");
    // Luma takes 64 * 47 = 3008 bytes and the two chroma planes 2 * 32 * 24 = 1536, together 4544.
    // The formula gives 4512 without the rounded-up half line, and the 32 adds it.
    EXPECT_EQ(s.read("y0").size(), 64u * 47 * 3 / 2 + 32);
    auto m = convert(s, p, "ppm", "src%d.ppm", "yuv", "m%d");
    auto yuv = s.read("m0");
    ASSERT_EQ(yuv.size(), 64u * 47 + 2 * 32 * 24);
    // In the packed reference two pixels share four bytes: luma at offsets 0 and 2, one chroma
    // sample at 1 and the other at 3.
    auto packed = expected(p, 0, "YUV422S");
    for (int line = 0; line < 47; ++line)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(yuv[line * 64 + x], packed[(line * 64 + x) * 2]);
    for (int cl = 0; cl < 24; ++cl)
        for (int q = 0; q < 32; ++q) {
            // For cl = 1 and q = 2 this is byte 256 + 8 = 264. The sample at 265 belongs at 3008 +
            // 32 + 2 = 3042 in the first plane, and the one at 267 lies 768 bytes further on, in
            // the second.
            const uint8_t* src = &packed[(2 * cl * 64) * 2 + 4 * q];
            ASSERT_EQ(yuv[64 * 47 + cl * 32 + q], src[1]);
            ASSERT_EQ(yuv[64 * 47 + 32 * 24 + cl * 32 + q], src[3]);
        }
}

struct Decoded {
    int w = 0, h = 0, components = 0;
    std::vector<uint8_t> pixels;
};

Decoded decode_jpeg(const std::vector<uint8_t>& data) {
    Decoded d;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    // The standard error handler ends the process on a fatal error, so a file the library cannot
    // decode stops the whole test program instead of failing one check.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    // The library reads straight from this memory, so data must stay alive and unchanged until
    // decompression is finished.
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output size and component count are settled by jpeg_start_decompress, so they are read
    // only after it.
    d.w = static_cast<int>(cinfo.output_width);
    d.h = static_cast<int>(cinfo.output_height);
    d.components = cinfo.output_components;
    d.pixels.resize(static_cast<std::size_t>(d.w) * d.h * d.components);
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines moves output_scanline on, and that alone drives the loop and picks
        // the row to fill. Every line must be read before jpeg_finish_decompress.
        JSAMPROW row = &d.pixels[cinfo.output_scanline * d.w * d.components];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return d;
}

// Compares the length both vectors share but divides by the length of a, so the decoded picture
// goes first. An empty a gives 0 / 0, which is not a number and fails EXPECT_LT.
double mean_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / static_cast<double>(a.size());
}

TEST(Writers, JpegColourAndGrey) {
    Scratch s;
    Picture p = write_ppm_input(s, 64, 40, 2);
    auto r = convert(s, p, "ppm", "src%d.ppm", "jpg", "j%d.jpg", {"set", "quality", "90"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int n = 0; n < 2; ++n) {
        auto data = s.read(frame_file("j%d.jpg", n));
        // The marker checks index from the end of the data, so a tiny file has to stop the test
        // first. A complete JPEG begins with FF D8 and ends with FF D9, which shows that the file
        // was closed properly.
        ASSERT_GT(data.size(), 4u);
        EXPECT_EQ(data[0], 0xFF);
        EXPECT_EQ(data[1], 0xD8);
        EXPECT_EQ(data[data.size() - 2], 0xFF);
        EXPECT_EQ(data[data.size() - 1], 0xD9);
        Decoded d = decode_jpeg(data);
        EXPECT_EQ(d.w, 64);
        EXPECT_EQ(d.h, 40);
        EXPECT_EQ(d.components, 3);
        // JPEG is lossy, so the test allows an average error below 6 steps of 255 for each sample.
        // Frame n is compared with its own source, so swapped frames would add the blue shift of
        // 40.
        EXPECT_LT(mean_difference(d.pixels, p.frames[n]), 6.0);
    }
    auto g = convert(s, p, "ppm", "src%d.ppm", "jpg8", "k%d.jpg");
    Decoded d = decode_jpeg(s.read("k1.jpg"));
    // One component shows that the file is true greyscale, not grey stored as colour.
    EXPECT_EQ(d.components, 1);
    EXPECT_LT(mean_difference(d.pixels, prefix(expected(p, 1, "GREY8"), 64 * 40)), 4.0);
    // Accurate DCT above 100: same quality, other coefficients.
    convert(s, p, "ppm", "src%d.ppm", "jpg", "q%d.jpg", {"set", "quality", "190"});
    EXPECT_NE(s.read("q0.jpg"), s.read("j0.jpg"));
    EXPECT_LT(mean_difference(decode_jpeg(s.read("q0.jpg")).pixels, p.frames[0]), 6.0);
}

TEST(Writers, GifHoldsTheColourCubeAndTheIndexes) {
    Scratch s;
    Picture p = write_ppm_input(s, 40, 32, 2);
    // No convname is set here, unlike in convert(), so the run also shows the default name
    // pattern, p_%04d.gif in the current directory.
    auto r = s.run({"set",
                    "always_abort",
                    "0",
                    "set",
                    "width",
                    "40",
                    "set",
                    "height",
                    "32",
                    "set",
                    "input_file_fmt",
                    "ppm",
                    "set",
                    "inputname",
                    "src%d.ppm",
                    "set",
                    "conv_file_fmt",
                    "gif",
                    "ctl",
                    "s",
                    "wait",
                    "get",
                    "grabname"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.has("|./p_0001.gif [1]|./p_0001.gif [1]|")) << r.out;
    EXPECT_TRUE(r.has("grabname=./\n"));
    for (int n = 0; n < 2; ++n) {
        int err = 0;
        GifFileType* gif = DGifOpenFileName(s.path(frame_file("p_%04d.gif", n)).c_str(), &err);
        ASSERT_NE(gif, nullptr);
        // DGifSlurp reads the whole file into memory. SavedImages and its raster are filled only
        // after it succeeds.
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        EXPECT_EQ(gif->SWidth, 40);
        EXPECT_EQ(gif->SHeight, 32);
        ASSERT_EQ(gif->ImageCount, 1);
        auto pal = expected(p, n, "PAL8");
        // GIF compression is lossless, so the indexes must match the PAL8 conversion exactly. The
        // raster belongs to gif and is gone once the file is closed.
        const SavedImage& img = gif->SavedImages[0];
        EXPECT_EQ(std::vector<uint8_t>(img.RasterBits, img.RasterBits + 40 * 32),
                  prefix(pal, 40 * 32));
        ColorMapObject* map = gif->SColorMap;
        ASSERT_NE(map, nullptr);
        // A few entries are sampled from the palette and compared with what colour::entry_rgb
        // gives. Right indexes with a wrong palette would still show wrong colours.
        for (int e : {16, 41, 47, 240}) {
            int rr, gg, bb;
            colour::entry_rgb(e, rr, gg, bb);
            EXPECT_EQ(map->Colors[e].Red, rr);
            EXPECT_EQ(map->Colors[e].Green, gg);
            EXPECT_EQ(map->Colors[e].Blue, bb);
        }
        DGifCloseFile(gif, &err);
    }
}

TEST(Writers, OneNameWithoutConversionHoldsTheLastFrame) {
    Scratch s;
    Picture p = write_ppm_input(s, 32, 32, 3);
    auto r = convert(s, p, "ppm", "src%d.ppm", "raw24", "out.raw");
    ASSERT_EQ(r.status, 0) << r.err;
    // All three frames go to the same name, so the file must hold frame 2 alone, at the size of
    // one frame and not of three.
    EXPECT_EQ(s.read("out.raw"), prefix(expected(p, 2, "RGB24S"), 32 * 32 * 3));
    // A pattern with conversions other than one integer is taken literally.
    auto q = convert(s, p, "ppm", "src%d.ppm", "raw24", "x%s%n%d%d");
    ASSERT_EQ(q.status, 0) << q.err;
    // Only the first %d took a number, 2 for the last of three frames. The %s, the %n and the
    // second %d stay in the name as they were given.
    EXPECT_TRUE(s.exists("x%s%n2%d"));
}

// A higher result means closer data: a mean squared error of 1 gives about 48 dB. Different sizes
// or empty input give 0, which fails the limits below, and equal data gives 99 because the
// division by zero has no finite result.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

// pmm-good through and back at an odd width or height is as good as at the
// next even size: the last column and row keep their colours.
TEST(Writers, PmmGoodAtOddSizesKeepsTheEdgeColours) {
    // The status checks are EXPECT and not ASSERT because this lambda returns a value, and ASSERT
    // works only in functions returning void. Both PPM files are compared whole, as equal sizes
    // give equal headers.
    auto round_trip = [](int w, int h) {
        Scratch s;
        Picture p = write_ppm_input(s, w, h, 1);
        auto r = convert(s, p, "ppm", "src%d.ppm", "pmm-good", "o.pmm", {"set", "limit", "1"});
        EXPECT_EQ(r.status, 0) << r.err;
        auto b = convert(s, p, "pmm", "o.pmm", "ppm", "b%d.ppm", {"set", "limit", "1"});
        EXPECT_EQ(b.status, 0) << b.err;
        return psnr(s.read("b0.ppm"), s.read("src0.ppm"));
    };
    // The pairs cover both sides odd, only the height odd and only the width odd, since the last
    // row and the last column can fail separately.
    const int sizes[][2] = {{351, 263}, {101, 75}, {100, 75}, {33, 24}, {48, 33}};
    for (const auto& z : sizes) {
        SCOPED_TRACE(std::to_string(z[0]) + "x" + std::to_string(z[1]));
        double odd = round_trip(z[0], z[1]);
        // Adding the remainder rounds up to even: 351x263 is measured against 352x264, and 100x75
        // against 100x76.
        double even = round_trip(z[0] + z[0] % 2, z[1] + z[1] % 2);
        // This floor is needed because the next check is relative: two equally bad results would
        // pass it. If the even size reaches 30 dB, the odd one must exceed 28.
        EXPECT_GT(even, 25.0);
        EXPECT_GT(odd, even - 2.0);
    }
}

// A frame file that a full disk (here a file size limit) cuts short is
// removed: what stays is whole frames only, and the failure is reported.
TEST(Writers, AFrameFileCutShortIsRemoved) {
    Scratch s;
    Picture p = write_ppm_input(s, 64, 48, 2);
    struct Case {
        const char* writer;
        long limit;
    };
    // The limit has to be below one frame. A ppm frame takes 9216 + 13 bytes and a raw24 frame
    // 9216, so 4000 cuts both, while the much smaller JPEG needs 300.
    for (const Case& c : {Case{"ppm", 4000}, Case{"raw24", 4000}, Case{"jpg", 300}}) {
        SCOPED_TRACE(c.writer);
        std::string out = std::string("cut%d.") + c.writer;
        Args a{"set",
               "always_abort",
               "0",
               "set",
               "width",
               "64",
               "set",
               "height",
               "48",
               "set",
               "input_file_fmt",
               "ppm",
               "set",
               "inputname",
               "src%d.ppm",
               "set",
               "conv_file_fmt",
               c.writer,
               "set",
               "convname",
               out,
               "ctl",
               "s",
               "wait"};
        // The last argument passes the file size limit to the run, so the engine's write fails in
        // the middle of the first frame.
        auto r = s.run(a, 0, 0, c.limit);
        // This is the system's text for a write beyond the size limit, so the real cause must
        // reach the user.
        EXPECT_TRUE(r.has("File too large")) << r.err;
        EXPECT_FALSE(s.exists(frame_file(out.c_str(), 0)));
    }
}

TEST(Writers, OutputFormatOptions) {
    Scratch s;
    auto r = s.run({"set",
                    "always_abort",
                    "0",
                    "set",
                    "grab_file_fmt",
                    "jpg8",
                    "set",
                    "grab_file_fmt",
                    "ppm",
                    "get",
                    "grab_file_fmt",
                    "set",
                    "quality",
                    "0",
                    "get",
                    "quality",
                    "set",
                    "quality",
                    "-1",
                    "get",
                    "quality"});
    // The later of two settings wins. Quality 0 is the lowest value accepted, and -1 must be
    // reported as out of range.
    EXPECT_TRUE(r.has("grab_file_fmt=ppm\n"));
    EXPECT_TRUE(r.has("quality=0\n"));
    EXPECT_TRUE(r.has("drv internal error: quality out of range (-1)"));
}

} // namespace
