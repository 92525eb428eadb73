// The OSS DSP on ALSA, against the file plugin reading an input file under
// a configuration of the test's own (no card, nothing of the machine's
// sound set-up); the mixer on the machine's first card, where it has one.
#include "zdev.h"

#include "scratch_dir.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/soundcard.h>
#include <string>
#include <vector>

namespace {

struct PrivateAlsa : ::testing::Test {
    zarntest::ScratchDir dir{"alsa-test"};
    std::vector<unsigned char> input;

    void SetUp() override {
        for (int i = 0; i < 65536; ++i)
            input.push_back(static_cast<unsigned char>(i * 7 + i / 256));
        std::ofstream(dir / "in.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
        std::ofstream(dir / "asound.conf")
            << "pcm.zarnnull { type null }\n"
            << "pcm.!default {\n  type file\n  slave.pcm \"zarnnull\"\n"
            << "  file \"" << (dir / "tee.raw") << "\"\n  infile \"" << (dir / "in.raw")
            << "\"\n  format \"raw\"\n}\n";
        setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
    }
    void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }
};

int ask(int fd, unsigned long req, int value) {
    if (zdev_ioctl(fd, req, &value) != 0) return -1000 - errno;
    return value;
}

// Each request answers what ALSA granted, and the samples read are the
// input file's bytes in order, in whole sample frames.
TEST_F(PrivateAlsa, DspAnswersGrantedParametersAndReadsTheInput) {
    struct Case {
        int format, channels, rate, frame;
    } cases[] = {{AFMT_S16_LE, 2, 22050, 4}, {AFMT_U8, 1, 8000, 1}, {AFMT_S16_LE, 3, 44100, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        int fd = zdev_open("/dev/dsp", O_RDONLY);
        ASSERT_GE(fd, 0) << errno;
        EXPECT_EQ(ask(fd, SNDCTL_DSP_SETFMT, c.format), c.format);
        EXPECT_EQ(ask(fd, SNDCTL_DSP_CHANNELS, c.channels), c.channels);
        EXPECT_EQ(ask(fd, SNDCTL_DSP_SPEED, c.rate), c.rate);
        int block = ask(fd, SNDCTL_DSP_GETBLKSIZE, 0);
        EXPECT_GT(block, 0);
        EXPECT_EQ(block % c.frame, 0);
        std::vector<unsigned char> got(4001);
        ssize_t n = zdev_read(fd, got.data(), got.size());
        ASSERT_GT(n, 0);
        EXPECT_EQ(n % c.frame, 0);
        got.resize(std::size_t(n));
        EXPECT_EQ(got, std::vector<unsigned char>(input.begin(), input.begin() + n));
        EXPECT_EQ(zdev_read(fd, got.data(), std::size_t(c.frame - 1)), 0);
        EXPECT_EQ(zdev_close(fd), 0);
    }
}

TEST_F(PrivateAlsa, StereoRequestAndRefusals) {
    int fd = zdev_open("/dev/dsp", O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ask(fd, SNDCTL_DSP_STEREO, 1), 1);
    EXPECT_EQ(ask(fd, SNDCTL_DSP_CHANNELS, 0), 1); // at least one channel
    EXPECT_EQ(ask(fd, SNDCTL_DSP_SPEED, 0), -1000 - EINVAL);
    EXPECT_EQ(ask(fd, SNDCTL_DSP_GETFMTS, 0), AFMT_U8 | AFMT_S16_LE);
    EXPECT_EQ(ask(fd, SOUND_MIXER_READ_DEVMASK, 0), -1000 - ENOTTY);
    EXPECT_EQ(zdev_close(fd), 0);
    // No card 3 in this configuration; a name that is no card number.
    errno = 0;
    EXPECT_EQ(zdev_open("/dev/dsp3", O_RDONLY), -1);
    EXPECT_NE(errno, 0);
    EXPECT_EQ(zdev_open("/dev/dspx", O_RDONLY), -1);
    EXPECT_EQ(errno, ENODEV);
}

// Only read and written back unchanged: the machine's own mixer levels
// stay as they were.
TEST(AlsaMixer, ChannelsOfTheFirstCard) {
    int fd = zdev_open("/dev/mixer", O_RDONLY);
    if (fd < 0) GTEST_SKIP() << "no ALSA mixer";
    int devs = ask(fd, SOUND_MIXER_READ_DEVMASK, 0);
    ASSERT_GE(devs, 0);
    int rec = ask(fd, SOUND_MIXER_READ_RECMASK, 0),
        stereo = ask(fd, SOUND_MIXER_READ_STEREODEVS, 0);
    EXPECT_EQ(rec & ~devs, 0);
    EXPECT_EQ(stereo & ~devs, 0);
    for (int c = 0; c < SOUND_MIXER_NRDEVICES; ++c) {
        if (!(devs & (1 << c))) {
            EXPECT_EQ(ask(fd, MIXER_READ(c), 0), -1000 - EINVAL) << c;
            continue;
        }
        int level = ask(fd, MIXER_READ(c), 0);
        ASSERT_GE(level, 0) << c;
        EXPECT_LE(level & 0xff, 100);
        EXPECT_LE(level >> 8, 100);
        if (!(stereo & (1 << c))) {
            EXPECT_EQ(level & 0xff, level >> 8);
        }
        EXPECT_EQ(ask(fd, MIXER_WRITE(c), level), level) << c;
    }
    EXPECT_EQ(zdev_close(fd), 0);
}

} // namespace
