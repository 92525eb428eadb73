// The conversion pass of the run loop, end to end through files.
#include "driver_run.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;
// The same size is spelled out as text in convert below, so both must change together. FRAME is
// then 64 * 48 * 3 = 9216 bytes.
constexpr int W = 64, H = 48;
constexpr std::size_t FRAME = W * H * 3;

// Builds the settings without starting a run. always_abort is 0, so an error ends the run but not
// the process, and the tests can read the events that follow and an exit status of 0. Extra words
// go last, after the common settings.
Args convert(const std::string& in_fmt, const std::string& out_fmt, Args more = {}) {
    Args a{"set", "always_abort",   "0",    "set", "width",         "64",   "set", "height", "48",
           "set", "input_file_fmt", in_fmt, "set", "conv_file_fmt", out_fmt};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// The start code has to follow all settings, because a configure message during a run is refused
// and ends it. Tests that expect an error pass a shorter wait.
Args run_and_wait(Args a, const char* quiet_ms = "5000") {
    a.insert(a.end(), {"ctl", "s", "wait", quiet_ms});
    return a;
}

std::string frame_name_of(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "in_%04d.raw", n);
    return name;
}

// Each frame gets a pattern made from its own number, so a test can build the expected bytes again
// and a mixed-up frame order shows.
void write_raw24(const Scratch& s, int frames) {
    for (int n = 0; n < frames; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "in_%04d.raw", n);
        s.write(name, pattern_bytes(FRAME, n));
    }
}

// raw24 stores the three channels in the opposite order to ppm. Exchanging the outer bytes of each
// triple turns either into the other; an incomplete triple at the end is left alone.
std::vector<uint8_t> swapped(std::vector<uint8_t> v) {
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
        std::swap(v[i], v[i + 2]);
    return v;
}

TEST(ConversionPass, Raw24ToPpmByteForByte) {
    Scratch s;
    write_raw24(s, 3);
    auto r = s.run(run_and_wait(convert("raw24", "ppm", {"set", "inputname", "in_%04d.raw"})));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (int n = 0; n < 3; ++n) {
        char name[32];
        // No convname is set, so this is the default output name.
        std::snprintf(name, sizeof name, "p_%04d.ppm", n);
        EXPECT_EQ(s.read(name), ppm_file(W, H, swapped(pattern_bytes(FRAME, n)))) << name;
    }
    // Start-of-pass event, one per frame with the conversion text, end of
    // pass, then the final negated count.
    EXPECT_TRUE(
        r.has("progress 0 ||||\nprogress 0 |in_0000.raw [0]|./p_0000.ppm [0]|./p_0000.ppm [0]|\n"));
    EXPECT_TRUE(r.has("progress 2 |in_0002.raw [2]|./p_0002.ppm [2]|./p_0002.ppm [2]|\n"
                      "progress 3 ||||\nprogress -3 ||||\n"));
}

TEST(ConversionPass, PpmToPpmIsTheIdentity) {
    // Input and output have the same layout here, so unlike raw24 nothing is exchanged and whole
    // files, headers included, must be equal.
    Scratch s;
    for (int n = 0; n < 2; ++n)
        s.write("in" + std::to_string(n) + ".ppm", ppm_file(W, H, pattern_bytes(FRAME, 10 + n)));
    auto r = s.run(run_and_wait(
        convert("ppm", "ppm", {"set", "inputname", "in%d.ppm", "set", "convname", "out%d.ppm"})));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(s.read("out0.ppm"), s.read("in0.ppm"));
    EXPECT_EQ(s.read("out1.ppm"), s.read("in1.ppm"));
}

// ImageMagick makes the pictures and reads the results back: an independent
// reader of the same files.
bool have_imagemagick() {
    // Looks for the tool through the shell with its output discarded; tests that need it skip when
    // the status is not 0.
    return std::system("convert -version >/dev/null 2>&1") == 0;
}

// Works inside the scratch directory, so names in args are relative to it. ASSERT needs a void
// function and leaves just this one: after a failed command the calling test still goes on.
void magick(const Scratch& s, const std::string& args) {
    std::string cmd = "cd '" + s.dir() + "' && convert " + args;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The pixels of a picture file as ImageMagick reads them.
std::vector<uint8_t> pixels(const Scratch& s, const std::string& name) {
    // Writes bare 8-bit triples next to the picture and reads them back, so differences in the
    // header do not count.
    magick(s, name + " -depth 8 rgb:" + name + ".rgb");
    return s.read(name + ".rgb");
}

TEST(ConversionPass, PpmHeadersWithComments) {
    if (!have_imagemagick()) GTEST_SKIP() << "needs ImageMagick (convert)";
    Scratch s;
    // A comment line after the magic number, as GIMP writes it, and
    // comments between the numbers of the header too.
    magick(s, "-size 64x48 plasma:fractal -seed 5 -depth 8 -set comment 'Created with GIMP' "
              "in0.ppm");
    magick(s, "-size 64x48 plasma:fractal -seed 6 -depth 8 rgb:in1.rgb");
    std::vector<uint8_t> in1;
    // Each field of the header is followed by a comment or a line end. The raster has to start
    // right after the newline behind 255, so nothing may be added there.
    for (char c : std::string("P6 # one\n64 # two\n48\n# three\n255\n"))
        in1.push_back(static_cast<uint8_t>(c));
    auto raster = s.read("in1.rgb");
    in1.insert(in1.end(), raster.begin(), raster.end());
    s.write("in1.ppm", in1);
    auto r = s.run(run_and_wait(
        convert("ppm", "ppm", {"set", "inputname", "in%d.ppm", "set", "convname", "out%d.ppm"})));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The status alone would not show a failure, as with always_abort 0 an error also ends with 0.
    EXPECT_FALSE(r.has(" error: ")) << r.out << r.err;
    for (const char* n : {"0", "1"}) {
        std::string in = std::string("in") + n + ".ppm", out = std::string("out") + n + ".ppm";
        ASSERT_TRUE(s.exists(out)) << out;
        // Pixels are compared and not files, since the comments of the input need not appear in
        // the output.
        EXPECT_EQ(pixels(s, out), pixels(s, in)) << out;
    }
}

TEST(ConversionPass, FrameOfAnotherSizeEndsThePass) {
    if (!have_imagemagick()) GTEST_SKIP() << "needs ImageMagick (convert)";
    Scratch s;
    // Frame 0 has the configured size and frame 1 does not. Frame 2 fits again, so its missing
    // output shows that the pass stopped and did not merely skip a frame.
    magick(s, "-size 64x48 plasma:fractal -seed 7 -depth 8 in0.ppm");
    magick(s, "-size 32x24 plasma:fractal -seed 8 -depth 8 in1.ppm");
    magick(s, "-size 64x48 plasma:fractal -seed 9 -depth 8 in2.ppm");
    auto r = s.run(run_and_wait(
        convert("ppm", "ppm", {"set", "inputname", "in%d.ppm", "set", "convname", "out%d.ppm"}),
        "2500"));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.has("error drv error: image size 32x24 does not match\n")) << r.out << r.err;
    EXPECT_EQ(pixels(s, "out0.ppm"), pixels(s, "in0.ppm"));
    // Nothing is written from the frame, nor after it.
    EXPECT_FALSE(s.exists("out1.ppm"));
    EXPECT_FALSE(s.exists("out2.ppm"));
    EXPECT_FALSE(r.has("progress 2 ||||"));
}

TEST(ConversionPass, FramesNotOfEightBitBinarySamplesEndThePass) {
    if (!have_imagemagick()) GTEST_SKIP() << "needs ImageMagick (convert)";
    // A 16-bit picture, a text picture and a grey picture read as colour.
    for (const char* second : {"-depth 16 in1.ppm", "-depth 8 -compress none in1.ppm",
                               "-depth 8 -colorspace gray pgm:in1.ppm"}) {
        // A fresh directory for each variant, so that no output of the one before can satisfy or
        // spoil the checks.
        Scratch s;
        magick(s, "-size 64x48 plasma:fractal -seed 7 -depth 8 in0.ppm");
        // The third variant forces a grey file under a ppm name, so the contents have to be judged
        // and not the extension.
        magick(s, std::string("-size 64x48 plasma:fractal -seed 8 ") + second);
        auto r = s.run(run_and_wait(
            convert("ppm", "ppm", {"set", "inputname", "in%d.ppm", "set", "convname", "out%d.ppm"}),
            "2500"));
        EXPECT_TRUE(r.has("error drv error: frame is no 8-bit binary ppm file\n"))
            << second << r.out << r.err;
        EXPECT_EQ(pixels(s, "out0.ppm"), pixels(s, "in0.ppm")) << second;
        EXPECT_FALSE(s.exists("out1.ppm")) << second;
    }
}

// limit is the number of the frame to stop before, not a count: first_conv 5 and limit 8 convert
// frames 5, 6 and 7. The end events carry 8 and -8, though three frames were written.
TEST(ConversionPass, FirstConvAndLimit) {
    Scratch s;
    write_raw24(s, 10);
    auto r = s.run(run_and_wait(convert(
        "raw24", "raw24",
        {"set", "inputname", "in_%04d.raw", "set", "first_conv", "5", "set", "limit", "8"})));
    ASSERT_EQ(r.status, 0) << r.err;
    for (int n = 0; n < 10; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "p_%04d.raw24", n);
        EXPECT_EQ(s.exists(name), n >= 5 && n < 8) << name;
    }
    EXPECT_TRUE(r.has("progress 8 ||||\nprogress -8 ||||\n"));
    // Without lowdisk the inputs stay, and the second run below needs them.
    EXPECT_TRUE(s.exists("in_0005.raw"));
    // In lowdisk mode each input frame goes once it is converted.
    auto l = s.run(run_and_wait(convert(
        "raw24", "raw24",
        {"set", "inputname", "in_%04d.raw", "set", "first_conv", "5", "set", "lowdisk", "1"})));
    ASSERT_EQ(l.status, 0) << l.err;
    // With no limit this run goes on to frame 9 and ends at the missing frame 10. Inputs 0 to 4
    // lie before first_conv, were never converted and so remain.
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(s.exists(frame_name_of(n)), n < 5) << n;
}

TEST(ConversionPass, EndOfInputAndMissingFrames) {
    Scratch s;
    write_raw24(s, 5);
    std::remove(s.path("in_0002.raw").c_str());
    // Without tracing the pass ends at the first missing frame.
    auto r = s.run(run_and_wait(convert("raw24", "ppm", {"set", "inputname", "in_%04d.raw"})));
    EXPECT_TRUE(s.exists("p_0001.ppm"));
    EXPECT_FALSE(s.exists("p_0002.ppm"));
    EXPECT_FALSE(s.exists("p_0003.ppm"));
    // Frames 0 and 1 were done, so the counter stands at 2 although frames 3 and 4 exist on disk.
    EXPECT_TRUE(r.has("progress 2 ||||\nprogress -2 ||||\n"));
    // With tracing a missing frame is written with the last frame read.
    auto t = s.run(run_and_wait(convert("raw24", "raw24",
                                        {"set", "inputname", "in_%04d.raw", "set", "do_trace", "1",
                                         "set", "limit", "5", "set", "convname", "t%d"})));
    ASSERT_EQ(t.status, 0) << t.err;
    // Frame 2 has no input and repeats frame 1; frame 3 is read normally again.
    EXPECT_EQ(s.read("t2"), s.read("t1"));
    EXPECT_EQ(s.read("t3"), s.read("in_0003.raw"));
}

TEST(ConversionPass, TruncatedInputIsAnError) {
    Scratch s;
    write_raw24(s, 2);
    // 4608 bytes, half of what the frame needs. Unlike a missing file, which ends the pass
    // quietly, a file that stops short is an error.
    auto half = pattern_bytes(FRAME / 2, 1);
    s.write("in_0001.raw", half);
    auto r =
        s.run(run_and_wait(convert("raw24", "ppm", {"set", "inputname", "in_%04d.raw"}), "2500"));
    EXPECT_TRUE(r.has("error drv error: end of file (read in_0001.raw)\n")) << r.out;
    EXPECT_TRUE(r.has("drv error: end of file (read in_0001.raw) [14/1]"));
    // The run ends through its recovery: no pass-end event, then the final
    // event with the negated counter of the last frame done (0).
    EXPECT_TRUE(r.has("read in_0001.raw)\nprogress 0 |in_0001.raw [1]|"));
    EXPECT_FALSE(r.has("progress 1 ||||"));
    EXPECT_EQ(r.status, 0);
    // The engine stays up: the next start code runs again, to the same error.
    Args again = convert("raw24", "ppm", {"set", "inputname", "in_%04d.raw"});
    // Two starts in one process, each followed by its own wait, so that the second does not reach
    // a run still in progress.
    again.insert(again.end(), {"ctl", "s", "wait", "2500", "ctl", "s", "wait", "2500"});
    EXPECT_EQ(s.run(again).count("error drv error: end of file (read in_0001.raw)"), 2);
    // With always_abort 1 the same error ends the process with status 1.
    auto a =
        s.run({"set", "width", "64", "set", "height", "48", "set", "input_file_fmt", "raw24", "set",
               "conv_file_fmt", "ppm", "set", "inputname", "in_%04d.raw", "ctl", "s", "wait"});
    // These settings are spelled out because convert would set always_abort to 0; here it is left
    // at its default.
    EXPECT_EQ(a.status, 1);
}

TEST(ConversionPass, MissingInputAndOutputDirectory) {
    Scratch s;
    auto r = s.run(run_and_wait(convert("raw24", "ppm", {"set", "inputname", "none.raw"}), "2500"));
    // A missing numbered input is the end of the input.
    EXPECT_TRUE(r.has("progress 0 ||||\nprogress 0 ||||\nprogress 0 ||||\n"));
    write_raw24(s, 1);
    auto w = s.run(run_and_wait(convert(
        "raw24", "ppm", {"set", "inputname", "in_%04d.raw", "set", "convname", "nodir/x%d"})));
    // The input is good this time, so the run gets as far as opening its first output.
    EXPECT_TRUE(w.has("drv error: No such file or directory (open nodir/x0)")) << w.out;
}

TEST(ConversionPass, AFailedWriteEndsTheRun) {
    Scratch s;
    write_raw24(s, 3);
    // With 4000 as the last argument the 9216 bytes of the first frame cannot be written in full,
    // and the write fails with "File too large".
    auto r =
        s.run(run_and_wait(convert("raw24", "raw24", {"set", "inputname", "in_%04d.raw"}), "2500"),
              0, 0, 4000);
    EXPECT_TRUE(r.has("error drv error: File too large (write ./p_0000.raw24)\n")) << r.out;
    // The run must not go on to the next frame after the failed write.
    EXPECT_FALSE(r.has("p_0001.raw24 [1]"));
    EXPECT_EQ(r.status, 0);
}

TEST(ConversionPass, PauseContinueQuitAndMessagesWhileRunning) {
    Scratch s;
    write_raw24(s, 6);
    // msleep slows the pass, so a control code sent after the first two events still meets a
    // running pass. Each scenario below works on its own copy of these settings.
    Args base =
        convert("raw24", "raw24", {"set", "inputname", "in_%04d.raw", "set", "msleep", "150"});
    Args pc = base;
    // The two events awaited are the start of the pass and its first frame. After the pause and
    // the continue code all six frames must still be counted.
    pc.insert(pc.end(),
              {"ctl", "s", "events", "2", "ctl", "p", "sleep", "300", "ctl", "c", "wait"});
    auto r = s.run(pc);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.has("progress 6 ||||\nprogress -6 ||||\n")) << r.out;

    Args pp = base;
    // The second pause code arrives while the first is in force and is reported as an error.
    pp.insert(pp.end(), {"ctl", "s", "events", "2", "ctl", "p", "ctl", "p", "wait", "2500"});
    auto p = s.run(pp);
    EXPECT_TRUE(p.has("error drv internal error: already paused!\n")) << p.out;

    Args cfg = base;
    // The setting itself is valid; it is refused because of when it comes. The refusal also ends
    // the run, so the pass-end event for six frames must be absent.
    cfg.insert(cfg.end(), {"ctl", "s", "events", "2", "set", "fbs", "4", "wait", "2500"});
    auto c = s.run(cfg);
    EXPECT_TRUE(c.has("error drv error: no configure/inquire messages while running\n"));
    EXPECT_FALSE(c.has("progress 6 ||||"));

    Args again = base;
    again.insert(again.end(), {"ctl", "s", "events", "2", "ctl", "s", "wait", "2500"});
    auto a = s.run(again);
    EXPECT_TRUE(a.has("drv internal error: already running!")) << a.out;

    Args quit = base;
    quit.insert(quit.end(), {"ctl", "s", "events", "2", "ctl", "q", "wait", "2500"});
    // Quitting stops the pass early without counting as an error, so neither an error event nor
    // the end of a full pass may appear.
    auto q = s.run(quit);
    EXPECT_FALSE(q.has("progress 6 ||||"));
    EXPECT_FALSE(q.has("error "));
    EXPECT_EQ(q.status, 0);
    // The engine is idle again afterwards: a new run can start.
    Args twice = base;
    twice.insert(twice.end(), {"set", "limit", "2", "ctl", "s", "wait", "ctl", "s", "wait"});
    // limit 2 keeps both passes short, and each must end with its own -2 event, so one event would
    // mean that the second start was ignored.
    auto t = s.run(twice);
    EXPECT_EQ(t.count("progress -2 ||||"), 2) << t.out;
}

// The input frame exists and is readable, so the refusal comes from the missing limit and not from
// the input.
TEST(ConversionPass, MpegRefusedBeforeItsFirstFrame) {
    Scratch s;
    write_raw24(s, 1);
    const Args rawIn{"set", "inputname", "in_%04d.raw"};
    // One row per refused set of arguments, with what naming the case in failure messages and
    // error matched as a part of the output.
    struct Case {
        const char* what;
        Args args;
        const char* error;
    } cases[] = {
        {"MPEG without a limit", run_and_wait(convert("raw24", "mpeg-1", rawIn), "2500"),
         "drv error: mpeg output needs -l option"},
    };
    for (const Case& c : cases) {
        auto r = s.run(c.args);
        EXPECT_TRUE(r.has(c.error)) << c.what << ":\n" << r.out;
        // the final event of a run that wrote no frame
        EXPECT_TRUE(r.has("progress 0 ||||\n")) << c.what << ":\n" << r.out;
    }
}

TEST(ConversionPass, ConvertOnlyWithoutConversionFormat) {
    Scratch s;
    // The arguments are written out because convert always sets conv_file_fmt, the one setting
    // that must be missing here.
    auto r = s.run(
        {"set", "always_abort", "0", "set", "input_file_fmt", "raw24", "ctl", "s", "wait", "2500"});
    // The output has to begin with these two events, a start and a final one. A pass that finds no
    // input gives three.
    EXPECT_EQ(r.out.find("progress 0 ||||\nprogress 0 ||||\n"), 0u) << r.out;
}

} // namespace
