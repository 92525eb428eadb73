// Grabs through the engine driver from the simulated card preloaded in
// place of the device library.
#include "devsim_preload.h"
#include "driver_run.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

using Args = std::vector<std::string>;

// A scratch directory whose driver sees /dev/bttv as a simulated card set
// up by the given lines.
struct Card {
    Scratch s;
    explicit Card(const std::string& config = "", const std::string& more_map = "") {
        s.write("card", std::vector<uint8_t>(config.begin(), config.end()));
        const char* asan = std::getenv("ASAN_OPTIONS");
        s.env = zarntest::devsimPreloadEnv(DEVSIM_LIB);
        s.env.insert(
            s.env.end(),
            {"DEVSIM_MAP=/dev/bttv=" + s.path("card") + more_map, "DEVSIM_TRACE=" + s.path("trace"),
             std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
    }
    DriverResult run(const Args& a) const { return s.run(a); }
    std::string trace() const {
        auto b = s.read("trace");
        return std::string(b.begin(), b.end());
    }
    int count(const std::string& text) const {
        DriverResult r;
        r.out = trace();
        return r.count(text);
    }
    // Errors reported through the engine's error path.
    static int errors(const DriverResult& r) { return r.count(" [14/"); }
    // The capture number the card wrote into the first bytes of a frame.
    long counter(int name) const {
        char file[32];
        std::snprintf(file, sizeof file, "p_%04d.raw24", name);
        auto b = s.read(file);
        if (b.size() < 4) return -1;
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<long>(b[3]) << 24;
    }
};

Args grab(int limit, const Args& more = {}, const Args& after = {"ctl", "s", "wait", "10000"}) {
    Args a{"set", "always_abort",  "0",     "set", "do_sound", "0",
           "set", "width",         "64",    "set", "height",   "48",
           "set", "grab_file_fmt", "raw24", "set", "limit",    std::to_string(limit)};
    a.insert(a.end(), more.begin(), more.end());
    a.insert(a.end(), after.begin(), after.end());
    return a;
}

TEST(Capture, OptionsProbeAndApplyToTheCard) {
    Card c("inputs Television,Composite1,S-Video\n");
    auto r = c.run({"set",        "always_abort", "0",          "set",
                    "grabdevice", "/dev/bttv",    "get",        "channel list",
                    "set",        "channel",      "2",          "get",
                    "channel",    "set",          "channel",    "3",
                    "set",        "norm",         "PAL",        "get",
                    "norm",       "set",          "norm",       "FOO",
                    "get",        "norm",         "set",        "height",
                    "577",        "set",          "grabdevice", "/no/such/card",
                    "get",        "channel list", "set",        "channel",
                    "1",          "get",          "channel"});
    EXPECT_TRUE(r.has("channel list=Television Composite1 S-Video\n")) << r.out;
    EXPECT_TRUE(r.has("channel=2\n"));
    EXPECT_TRUE(r.has("drv internal error: channel out of range [14/0]\n")) << r.err;
    EXPECT_TRUE(r.has("drv error: Unknown video norm 'FOO' [14/0]\n"));
    EXPECT_EQ(r.count("norm=PAL\n"), 2); // an unknown norm leaves it
    // The front level takes heights to 768; the card module stops at 576.
    EXPECT_TRUE(r.has("drv internal error: height out of range (577) [14/0]\n"));
    // A device that does not open: one channel, no names, no further error
    // than channel 1 being out of range.
    EXPECT_TRUE(r.has("channel list=unknown\n"));
    EXPECT_EQ(r.count("drv internal error: channel out of range [14/0]"), 2) << r.err;
    EXPECT_EQ(Card::errors(r), 4) << r.err;
    std::string t = c.trace();
    // Channel and norm reach the card when set, each on its own opening.
    EXPECT_NE(t.find("VIDIOCSCHAN channel=2 name= tuners=0 flags=0 type=0 norm=3"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("VIDIOCSCHAN channel=3 name= tuners=0 flags=0 type=0 norm=3 error=EINVAL"),
              std::string::npos); // the driver's to refuse
    EXPECT_NE(t.find("VIDIOCSCHAN channel=3 name= tuners=0 flags=0 type=0 norm=0"),
              std::string::npos);
    EXPECT_EQ(c.count("VIDIOCGCAP"), 1);
}

// Cards of eight buffers give a loaded machine a third of a second before a
// frame is lost, where the numbers below count on none.
TEST(Capture, LimitEventsAndFrameNumbers) {
    Card c("frames 8\n");
    auto r = c.run(grab(6, {"set", "grablog", "log"}));
    EXPECT_EQ(r.status, 0);
    for (int n = 0; n < 6; ++n) {
        EXPECT_TRUE(r.has("progress " + std::to_string(n) + " ||./p_000" + std::to_string(n) +
                          ".raw24 [" + std::to_string(n) + "]||\n"))
            << r.out;
        EXPECT_EQ(c.counter(n), n);
    }
    EXPECT_TRUE(r.has("progress 6 ||||\nprogress -6 ||||\nended\n")) << r.out;
    EXPECT_FALSE(c.s.exists("p_0006.raw24"));
    // Four buffers: the queueing mode logs each frame handed over.
    auto log = c.s.read("log");
    std::istringstream in(std::string(log.begin(), log.end()));
    long n, sec, usec;
    for (int k = 0; k < 6; ++k) {
        ASSERT_TRUE(in >> n >> sec >> usec);
        EXPECT_EQ(n, k);
    }
    // Every capture asked for the grab's size and palette, two kept queued.
    EXPECT_NE(c.trace().find("VIDIOCMCAPTURE frame=0 height=48 width=64 format=4 number=0"),
              std::string::npos);
    EXPECT_GE(c.count("VIDIOCMCAPTURE"), 8);
}

// Skip and two-frame mode, with tracing: each file is named by the capture
// number of the frame it holds.
TEST(Capture, TracedNumbersMatchTheFrames) {
    struct Case {
        const char* config;
        const char* skip;
        std::vector<int> names;
    } cases[] = {
        {"frames 8\n", "2", {2, 5, 8, 11}},
        {"frames 8\n", "-2", {0, 2, 3, 5, 6}},
        {"frames 2\n", "0", {0, 1, 2, 3}},
        {"frames 2\n", "1", {1, 3, 5}},
    };
    for (const auto& k : cases) {
        Card c(k.config);
        int limit = static_cast<int>(k.names.size());
        auto r = c.run(grab(limit, {"set", "skip", k.skip, "set", "do_trace", "1"}));
        SCOPED_TRACE(std::string(k.config) + " skip " + k.skip);
        EXPECT_EQ(r.status, 0);
        for (std::size_t i = 0; i < k.names.size(); ++i)
            EXPECT_EQ(c.counter(k.names[i]), k.names[i]) << r.out;
        EXPECT_TRUE(r.has("progress " + std::to_string(limit) + " ||||\n"));
    }
}

TEST(Capture, TwoFrameCardWaitsForEachRelease) {
    Card c("frames 2\nfps 0\n");
    auto r = c.run(grab(2, {"set", "sleeptime", "1", "set", "grablog", "log"}));
    EXPECT_EQ(r.status, 0);
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(c.counter(n), n);
    // The waiting mode writes no log lines and never queues a held frame:
    // two frames take two captures beyond the first two.
    EXPECT_TRUE(c.s.read("log").empty());
    EXPECT_LE(c.count("VIDIOCMCAPTURE"), 4);
}

TEST(Capture, SlowWriterLosesFramesAndNamesShowTheGaps) {
    // A card far faster than jpg pictures of its full size can be written.
    Card c("fps 4000\n");
    auto r = c.run(grab(25, {"set", "width", "768", "set", "height", "576", "set", "grab_file_fmt",
                             "jpg", "set", "do_trace", "1", "set", "grablog", "log"}));
    EXPECT_EQ(r.status, 0) << r.out;
    auto log = c.s.read("log");
    std::istringstream in(std::string(log.begin(), log.end()));
    std::set<long> lost, kept;
    for (std::string line; std::getline(in, line);) {
        long n = std::atol(line.c_str());
        (line.find(" lost") != std::string::npos ? lost : kept).insert(n);
    }
    EXPECT_FALSE(lost.empty()) << std::string(log.begin(), log.end());
    for (long n : lost) {
        char file[32];
        std::snprintf(file, sizeof file, "p_%04ld.jpg", n);
        EXPECT_FALSE(c.s.exists(file)) << n;
    }
    int files = 0;
    for (long n : kept) {
        char file[32];
        std::snprintf(file, sizeof file, "p_%04ld.jpg", n);
        files += c.s.exists(file);
    }
    EXPECT_EQ(files, 25);
}

// Runs that end with an error: the message, then the final event of a run
// that may have no frame at all.
TEST(Capture, FailuresEndTheRun) {
    struct Case {
        const char* config;
        Args more;
        const char* message;
    } cases[] = {
        {"size 48x32-320x240\n", {"set", "width", "640"}, "drv error: grab width must be 48 - 320"},
        {"size 48x32-320x240\n",
         {"set", "height", "241"},
         "drv error: grab height must be 32 - 240"},
        {"",
         {"set", "grabdevice", "/no/such/card"},
         "drv error: No such file or directory (open /no/such/card)"},
        {"fail open ENODEV\n", {}, "drv error: No such device (open /dev/bttv)"},
        {"frames 1\n", {}, "drv error: grab needs at least 2 frame buffers, not 1"},
        {"",
         {"set", "grablog", "/no/such/dir/log"},
         "drv error: No such file or directory (open /no/such/dir/log)"},
        {"fail VIDIOCGMBUF EIO\n", {}, "drv error: Input/output error (VIDIOCGMBUF)"},
        {"fail mmap ENOMEM\n", {}, "drv error: Cannot allocate memory (mmap 7077888 bytes)"},
        {"fail VIDIOCMCAPTURE EBUSY once\n",
         {},
         "drv error: Device or resource busy (VIDIOCMCAPTURE)"},
        {"fail VIDIOCSYNC EIO\n", {}, "drv error: Input/output error (VIDIOCSYNC)"},
    };
    for (const auto& k : cases) {
        Card c(k.config);
        auto r = c.run(grab(4, k.more));
        SCOPED_TRACE(k.message);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.has(std::string("error ") + k.message + "\n")) << r.out;
        EXPECT_EQ(Card::errors(r), 1) << r.err;
        EXPECT_TRUE(r.has("ended\n")) << r.out;
        EXPECT_FALSE(r.has("progress 4 ||||")); // no pass end
    }
}

TEST(Capture, DeviceProbeFailuresAreReported) {
    Card c("fail VIDIOCGCAP EIO once\nfail VIDIOCGCHAN EIO once\n");
    auto r = c.run({"set", "always_abort", "0", "set", "grabdevice", "/dev/bttv", "get",
                    "channel list", "set", "channel", "1", "get", "channel"});
    EXPECT_TRUE(r.has("drv error: Input/output error (VIDIOCGCAP) [14/0]\n")) << r.err;
    EXPECT_TRUE(r.has("drv error: Input/output error (VIDIOCGCHAN) [14/0]\n"));
    // Without the capabilities the card counts as one input.
    EXPECT_TRUE(r.has("channel list=\n")) << r.out;
    EXPECT_TRUE(r.has("drv internal error: channel out of range [14/0]\n"));
}

TEST(Capture, PauseContinueAndQuit) {
    Card c;
    auto r = c.run(grab(0, {},
                        {"ctl", "s", "events", "2", "ctl", "p", "wait", "300", "ctl", "c", "events",
                         "2", "ctl", "q", "wait", "5000"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Card::errors(r), 0) << r.err;
    EXPECT_TRUE(r.has("progress 3 ||./p_0003.raw24 [3]||\n")) << r.out; // went on after "c"
    // Quit closes the grab without a pass-end event.
    EXPECT_TRUE(r.has("||\nended\n"));
    EXPECT_FALSE(r.has(" ||||\nprogress -")) << r.out;
    auto p = c.run(grab(
        0, {}, {"ctl", "s", "events", "1", "ctl", "p", "wait", "300", "ctl", "p", "wait", "5000"}));
    EXPECT_TRUE(p.has("error drv internal error: already paused!\n")) << p.out;
    EXPECT_TRUE(p.has("ended\n"));
}

double wait_scale() {
    static const double scale = [] {
        const char* v = std::getenv("ZARN_WAIT_SCALE");
        double d = v ? std::atof(v) : 1;
        return d > 0 ? d : 1;
    }();
    return scale;
}

// A quit posted while the engine sleeps between frames or skips frames ends
// the run at once, not when the sleep or the skip is over.
TEST(Capture, QuitDuringSleepOrSkipEndsTheRunAtOnce) {
    const Args cases[] = {
        {"set", "sleeptime", "1000"}, {"set", "skip", "100"}, {"set", "skip", "99999999"}};
    for (const Args& more : cases) {
        Card c("fps 10\n");
        auto r = c.run(
            grab(0, more, {"ctl", "s", "sleep", "1000", "ctl", "q", "wait", "60000", "elapsed"}));
        SCOPED_TRACE(more[1] + " " + more[2]);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.has("ended\nelapsed ")) << r.out;
        auto at = r.out.find("elapsed ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_LE(std::atol(r.out.c_str() + at + 8), long(1000 * wait_scale())) << r.out;
    }
}

TEST(Capture, TwoGrabsInOneProcessThenAConversion) {
    Card c("frames 8\n");
    auto r = c.run(grab(3, {"set", "conv_file_fmt", "ppm", "set", "convname", "c_%04d.ppm"},
                        {"ctl", "s", "wait", "10000", "set", "grabname", "q_%04d.raw24", "set",
                         "grab_file_fmt", "raw24", "ctl", "s", "wait", "10000"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Card::errors(r), 0) << r.err;
    EXPECT_EQ(r.count("ended\n"), 2) << r.out;
    // Front ends configure every setting before a run, as the conversion
    // pass changes the output format. The second grab opened the card
    // again: its counters start at 0.
    auto q = c.s.read("q_0000.raw24");
    ASSERT_GE(q.size(), 4u);
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(c.counter(2), 2);
    // Each grab was followed by the conversion of what it wrote.
    EXPECT_TRUE(r.has("progress 2 |q_0002.raw24 [2]|c_0002.ppm [2]|c_0002.ppm [2]|\n")) << r.out;
    EXPECT_TRUE(c.s.exists("c_0002.ppm"));
    EXPECT_EQ(c.count("VIDIOCGMBUF"), 2);
}

} // namespace
