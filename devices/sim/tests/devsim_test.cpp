// The simulator's devices as a program sees them through the six calls,
// loaded here the way a preload would provide them.
#include "../../v4l1.h"
#include "scratch_dir.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/soundcard.h>
#include <sys/mman.h>

namespace {

// The entry points looked up in the loaded simulator, and the scratch directory with its settings
// files and trace.
struct Sim {
    int (*open)(const char*, int);
    int (*close)(int);
    int (*ioctl)(int, unsigned long, void*);
    ssize_t (*read)(int, void*, size_t);
    void* (*mmap)(void*, size_t, int, int, int, off_t);
    std::string dir;
};

// Built on the first call and shared by all tests of the process, so the state of the devices
// carries over from one test to the next. The environment is set before the library is loaded, so
// the library finds it however early it looks.
Sim& sim() {
    static Sim s = [] {
        // Static, so that the directory object outlives this lambda: the tests go on reading the
        // trace in it.
        static zarntest::ScratchDir scratch("devsim-test");
        Sim s{};
        s.dir = scratch.path();
        // Each stream is a temporary, closed at the end of its statement, so the settings are on
        // disk before the library loads.
        std::ofstream(s.dir + "/card")
            << "station 1000 30000 2\nfps 50\nfail VIDIOCGPICT EIO once\n";
        std::ofstream(s.dir + "/dsp") << "formats u8,s16le\nrates 8000-48000\nblksize 1024\n";
        std::ofstream(s.dir + "/mixer") << "channel 4 mono rec\nchannel 5 stereo\nrecsrc 16\n";
        std::ofstream(s.dir + "/plain") << "x";
        // /dev/mixer is listed without a settings file and so shows the built-in channels, while
        // /dev/mixer1 has its own.
        std::string map = "/dev/video=" + s.dir + "/card,/dev/dsp=" + s.dir + "/dsp,/dev/mixer," +
                          "/dev/mixer1=" + s.dir + "/mixer";
        setenv("DEVSIM_MAP", map.c_str(), 1);
        setenv("DEVSIM_TRACE", (s.dir + "/trace").c_str(), 1);
        void* lib = dlopen(DEVSIM_LIB, RTLD_NOW | RTLD_LOCAL);
        if (!lib) std::abort();
        s.open = reinterpret_cast<decltype(s.open)>(dlsym(lib, "zdev_open"));
        s.close = reinterpret_cast<decltype(s.close)>(dlsym(lib, "zdev_close"));
        s.ioctl = reinterpret_cast<decltype(s.ioctl)>(dlsym(lib, "zdev_ioctl"));
        s.read = reinterpret_cast<decltype(s.read)>(dlsym(lib, "zdev_read"));
        s.mmap = reinterpret_cast<decltype(s.mmap)>(dlsym(lib, "zdev_mmap"));
        return s;
    }();
    return s;
}

// Reads the whole trace from its beginning, lines of earlier tests included, which is why the
// tests search for a line and do not compare the full text.
std::string trace() {
    std::ifstream f(sim().dir + "/trace");
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A plain file opens as usual but refuses card requests with ENOTTY. Device paths missing from the
// map answer ENOENT, even /dev/zero, which a real system has; /dev/null is let through.
TEST(Devsim, UnlistedPaths) {
    auto& s = sim();
    int fd = s.open((s.dir + "/plain").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    video_capability c{};
    EXPECT_EQ(s.ioctl(fd, VIDIOCGCAP, &c), -1);
    EXPECT_EQ(errno, ENOTTY);
    s.close(fd);
    fd = s.open("/dev/null", O_RDWR);
    EXPECT_GE(fd, 0);
    s.close(fd);
    for (const char* missing : {"/dev/zero", "/dev/bttv", "/no/such/file"}) {
        EXPECT_EQ(s.open(missing, O_RDONLY), -1) << missing;
        EXPECT_EQ(errno, ENOENT) << missing;
    }
}

// The name, type, input count and size limits expected here are the defaults of card_state, since
// the settings file leaves them alone.
TEST(Devsim, CardTunerAudioAndFailures) {
    auto& s = sim();
    int fd = s.open("/dev/video", O_RDWR);
    ASSERT_GE(fd, 0);
    video_capability c{};
    ASSERT_EQ(s.ioctl(fd, VIDIOCGCAP, &c), 0);
    EXPECT_STREQ(c.name, "Zarn TV sim");
    EXPECT_EQ(c.type, 43);
    EXPECT_EQ(c.channels, 2);
    EXPECT_EQ(c.minwidth, 48);
    EXPECT_EQ(c.maxheight, 576);
    // The settings put a station at 1000 with signal 30000 and none at 1016, where the signal must
    // drop to 0.
    for (auto [freq, signal] : {std::pair{1000ul, 30000}, std::pair{1016ul, 0}}) {
        unsigned long f = freq;
        ASSERT_EQ(s.ioctl(fd, VIDIOCSFREQ, &f), 0);
        video_tuner t{};
        ASSERT_EQ(s.ioctl(fd, VIDIOCGTUNER, &t), 0);
        EXPECT_EQ(t.signal, signal) << freq;
        EXPECT_EQ(t.rangehigh, 14000u);
    }
    unsigned long f = 1000;
    s.ioctl(fd, VIDIOCSFREQ, &f);
    video_audio a{};
    ASSERT_EQ(s.ioctl(fd, VIDIOCGAUDIO, &a), 0);
    EXPECT_STREQ(a.name, "TV");
    // Asks for mode 0 and mute together: the mute must stick, while the mode read back is still
    // the 2 from the station's settings line.
    a.mode = 0;
    a.flags |= VIDEO_AUDIO_MUTE;
    ASSERT_EQ(s.ioctl(fd, VIDIOCSAUDIO, &a), 0);
    ASSERT_EQ(s.ioctl(fd, VIDIOCGAUDIO, &a), 0);
    EXPECT_EQ(a.mode, 2); // what the station sends
    EXPECT_TRUE(a.flags & VIDEO_AUDIO_MUTE);
    video_picture p{};
    // The rule marked once is used up by the first such call in the process, so another test that
    // reads the picture settings earlier would break this one.
    EXPECT_EQ(s.ioctl(fd, VIDIOCGPICT, &p), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(s.ioctl(fd, VIDIOCGPICT, &p), 0); // failed once only
    // The clips are passed as an array with a count, so their next pointers stay null.
    video_clip clips[2] = {{1, 2, 3, 4, nullptr}, {5, 6, 7, 8, nullptr}};
    video_window w{10, 20, 300, 200, 0, 0, clips, 2};
    ASSERT_EQ(s.ioctl(fd, VIDIOCSWIN, &w), 0);
    std::string t = trace();
    EXPECT_NE(t.find("/dev/video VIDIOCSWIN x=10 y=20 width=300 height=200 chromakey=0 flags=0 "
                     "clipcount=2 clip=1,2,3,4 clip=5,6,7,8\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("/dev/video VIDIOCGPICT error=EIO\n"), std::string::npos);
    EXPECT_NE(t.find("/dev/video VIDIOCSFREQ value=1000\n"), std::string::npos);
    s.close(fd);
}

// Two openings of one card share its frame memory: the mapping is made through the first, yet also
// shows the frame captured through the second. Only the picture numbers are kept apart.
TEST(Devsim, FramesCountedPerOpeningAndPaced) {
    auto& s = sim();
    int a = s.open("/dev/video", O_RDWR), b = s.open("/dev/video", O_RDWR);
    video_mbuf mb{};
    ASSERT_EQ(s.ioctl(a, VIDIOCGMBUF, &mb), 0);
    ASSERT_EQ(mb.frames, 4);
    // The frames split the memory evenly, so the fourth starts at three quarters of the size.
    EXPECT_EQ(mb.offsets[3], 3 * (mb.size / 4));
    auto* base = static_cast<uint8_t*>(
        s.mmap(nullptr, static_cast<size_t>(mb.size), PROT_READ, MAP_SHARED, a, 0));
    ASSERT_NE(base, MAP_FAILED);
    // Height comes before width: this is 48 wide and 32 high, the smallest picture the card takes.
    video_mmap m{0, 32, 48, VIDEO_PALETTE_RGB565};
    auto start = std::chrono::steady_clock::now();
    // Frames 0 and 1 go through the first opening, frame 2 through the second. Each is synced
    // before the next is queued, so the loop lasts until the third is due.
    for (int fd : {a, a, b}) {
        ASSERT_EQ(s.ioctl(fd, VIDIOCMCAPTURE, &m), 0);
        int frame = static_cast<int>(m.frame);
        ASSERT_EQ(s.ioctl(fd, VIDIOCSYNC, &frame), 0);
        ++m.frame;
    }
    // 50 frames a second: the third is filled 60 ms after the start.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));
    // The painter stamps the picture number into the first four bytes, lowest first, so one byte
    // is enough to tell the pictures apart.
    EXPECT_EQ(base[mb.offsets[0]], 0);
    EXPECT_EQ(base[mb.offsets[1]], 1);
    EXPECT_EQ(base[mb.offsets[2]], 0); // the other opening counts its own
    int frame = 0;
    // Frame 0 was synced in the loop above, which took it off the queue.
    EXPECT_EQ(s.ioctl(a, VIDIOCSYNC, &frame), -1); // not queued
    EXPECT_EQ(errno, EINVAL);
    // One fault in each: height 31 is below 32, width 769 is above 768, the palette is not
    // offered, and frame 4 is past the last, 3.
    for (video_mmap bad : {video_mmap{0, 31, 48, 4}, video_mmap{0, 32, 769, 4},
                           video_mmap{0, 32, 48, VIDEO_PALETTE_YUV420}, video_mmap{4, 32, 48, 4}}) {
        EXPECT_EQ(s.ioctl(a, VIDIOCMCAPTURE, &bad), -1);
        EXPECT_EQ(errno, EINVAL);
    }
    munmap(base, static_cast<size_t>(mb.size));
    s.close(a);
    s.close(b);
}

TEST(Devsim, DspGrantsAndReadsBlocks) {
    auto& s = sim();
    int fd = s.open("/dev/dsp", O_RDONLY);
    ASSERT_GE(fd, 0);
    // The order matters: the entries leave the device at 8000 Hz, two channels and 16 bit, which
    // the timing below relies on. The rates are held to the 8000-48000 of the settings, and the
    // unoffered AFMT_S8 leaves the default AFMT_U8 in place.
    struct {
        unsigned long req;
        int ask, granted;
    } cases[] = {{SNDCTL_DSP_SPEED, 96000, 48000},
                 {SNDCTL_DSP_SPEED, 4000, 8000},
                 {SNDCTL_DSP_CHANNELS, 5, 2},
                 {SNDCTL_DSP_SETFMT, AFMT_S8, AFMT_U8},
                 {SNDCTL_DSP_SETFMT, AFMT_S16_LE, AFMT_S16_LE},
                 {SNDCTL_DSP_GETBLKSIZE, 0, 1024},
                 {SNDCTL_DSP_GETFMTS, 0, AFMT_U8 | AFMT_S16_LE}};
    for (auto k : cases) {
        int v = k.ask;
        ASSERT_EQ(s.ioctl(fd, k.req, &v), 0);
        EXPECT_EQ(v, k.granted) << k.ask;
    }
    // 8000 Hz, stereo, 16 bit: 32000 bytes a second.
    std::vector<uint8_t> buf(3000);
    auto start = std::chrono::steady_clock::now();
    // 3000 bytes have room for two whole blocks of 1024.
    EXPECT_EQ(s.read(fd, buf.data(), buf.size()), 2048);
    // Position 1025 modulo 256.
    EXPECT_EQ(buf[1025], 1);
    EXPECT_EQ(s.read(fd, buf.data(), buf.size()), 2048);
    EXPECT_EQ(buf[0], 0); // 2048 mod 256
    // Both reads make 4096 bytes, due after 128 ms; the lower limit leaves some slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
    s.close(fd);
}

TEST(Devsim, Mixers) {
    auto& s = sim();
    int fd = s.open("/dev/mixer", O_RDONLY), own = s.open("/dev/mixer1", O_RDONLY);
    // The masks have one bit per channel number. The default channels 0, 1, 2, 6, 7 and 8 give
    // 0x1c7, and channels 4 and 5 of the settings file give 0x30, of which only 4 can record,
    // hence 0x10.
    struct {
        int fd;
        unsigned long req;
        int answer;
    } cases[] = {{fd, SOUND_MIXER_READ_DEVMASK, 0x1c7}, {fd, SOUND_MIXER_READ_STEREODEVS, 0x141},
                 {fd, SOUND_MIXER_READ_RECMASK, 0x1c0}, {fd, SOUND_MIXER_READ_RECSRC, 64},
                 {fd, MIXER_READ(0), 50 | 50 << 8},     {own, SOUND_MIXER_READ_DEVMASK, 0x30},
                 {own, SOUND_MIXER_READ_RECMASK, 0x10}, {own, SOUND_MIXER_READ_RECSRC, 16}};
    for (auto k : cases) {
        // Starts at a value no case expects, so a request that answers 0 without filling it in
        // still fails.
        int v = -1;
        ASSERT_EQ(s.ioctl(k.fd, k.req, &v), 0);
        EXPECT_EQ(v, k.answer) << k.req;
    }
    // Opened read-only, and written all the same; a mono channel keeps one level.
    int v = 70 | 20 << 8;
    ASSERT_EQ(s.ioctl(fd, MIXER_WRITE(1), &v), 0);
    EXPECT_EQ(v, 70 | 70 << 8);
    v = 1 << 1 | 1 << 8;
    EXPECT_EQ(s.ioctl(fd, SOUND_MIXER_WRITE_RECSRC, &v), 0);
    EXPECT_EQ(v, 1 << 8); // channel 1 is no recording channel
    // Channel 3 is not among the defaults.
    EXPECT_EQ(s.ioctl(fd, MIXER_READ(3), &v), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_NE(trace().find("/dev/mixer SOUND_MIXER_WRITE channel=1 left=70 right=70\n"),
              std::string::npos);
    s.close(fd);
    s.close(own);
}

} // namespace
