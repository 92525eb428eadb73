// The V4L2 back end against the recording stand-in for libv4l2.
#include "../../v4l1.h"
#include "../v4l2_card.h"
#include "fake_libv4l2.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

namespace {

using namespace fake_v4l2;

struct V4l2CardOpen : ::testing::Test {
    int fd = -1;
    void SetUp() override {
        reset();
        fd = v4l2_card::open_card("/dev/video0", O_RDWR);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        if (fd >= 0) v4l2_card::close_card(fd);
    }
    int req(unsigned long r, void* arg) { return v4l2_card::request(fd, r, arg); }
};

TEST(V4l2Card, OpensOnlyCaptureDevices) {
    reset();
    cam.capture = false;
    errno = 0;
    EXPECT_EQ(v4l2_card::open_card("/dev/video0", O_RDWR), -1);
    EXPECT_EQ(errno, ENODEV);
    EXPECT_FALSE(cam.open); // closed again
}

TEST_F(V4l2CardOpen, CapabilitiesAndInputs) {
    video_capability c{};
    ASSERT_EQ(req(VIDIOCGCAP, &c), 0);
    EXPECT_STREQ(c.name, "Fake Camera");
    EXPECT_EQ(c.channels, 2);
    EXPECT_EQ(c.maxwidth, 640);
    EXPECT_EQ(c.minheight, 24);
    EXPECT_TRUE(c.type & VID_TYPE_CAPTURE);
    EXPECT_TRUE(c.type & VID_TYPE_TUNER);
    video_channel ch{};
    ch.channel = 1;
    ASSERT_EQ(req(VIDIOCGCHAN, &ch), 0);
    EXPECT_STREQ(ch.name, "Television");
    EXPECT_EQ(ch.tuners, 1);
    EXPECT_EQ(ch.flags, static_cast<uint32_t>(VIDEO_VC_TUNER | VIDEO_VC_AUDIO));
    ch.channel = 2;
    EXPECT_EQ(req(VIDIOCGCHAN, &ch), -1);
    ch.channel = 1;
    ch.norm = VIDEO_MODE_PAL;
    ASSERT_EQ(req(VIDIOCSCHAN, &ch), 0);
    EXPECT_TRUE(called("S_INPUT 1"));
    EXPECT_TRUE(called("S_STD " + std::to_string(V4L2_STD_PAL)));
}

// Video4Linux 1 tunes in 1/16 MHz; a tuner of the low-frequency kind counts
// in 1/16 kHz.
TEST_F(V4l2CardOpen, TunerUnits) {
    for (bool low : {true, false}) {
        cam.tuner_low = low;
        unsigned long f = 4000;
        ASSERT_EQ(req(VIDIOCSFREQ, &f), 0);
        EXPECT_EQ(cam.freq, low ? 4000000u : 4000u);
        f = 0;
        ASSERT_EQ(req(VIDIOCGFREQ, &f), 0);
        EXPECT_EQ(f, 4000u);
        video_tuner t{};
        ASSERT_EQ(req(VIDIOCGTUNER, &t), 0);
        EXPECT_EQ(t.rangelow, 720u);
        EXPECT_EQ(t.rangehigh, 14000u);
        EXPECT_TRUE(t.flags & VIDEO_TUNER_STEREO_ON);
        EXPECT_EQ(t.signal, 40000);
    }
}

TEST_F(V4l2CardOpen, ControlsOnTheFullScale) {
    struct {
        uint16_t v1;
        int v2;
    } cases[] = {{0, -64}, {65535, 64}, {32768, 0}};
    for (auto k : cases) {
        video_picture p{};
        p.brightness = k.v1;
        ASSERT_EQ(req(VIDIOCSPICT, &p), 0);
        EXPECT_EQ(cam.brightness, k.v2) << k.v1;
        video_picture back{};
        ASSERT_EQ(req(VIDIOCGPICT, &back), 0);
        EXPECT_NEAR(back.brightness, k.v1, 512);
    }
    video_audio a{};
    ASSERT_EQ(req(VIDIOCGAUDIO, &a), 0);
    EXPECT_TRUE(a.flags & VIDEO_AUDIO_MUTABLE);
    a.flags |= VIDEO_AUDIO_MUTE;
    ASSERT_EQ(req(VIDIOCSAUDIO, &a), 0);
    EXPECT_EQ(cam.mute, 1);
    ASSERT_EQ(req(VIDIOCGAUDIO, &a), 0);
    EXPECT_TRUE(a.flags & VIDEO_AUDIO_MUTE);
}

TEST_F(V4l2CardOpen, NumberedFramesFromStreaming) {
    video_mbuf mb{};
    ASSERT_EQ(req(VIDIOCGMBUF, &mb), 0);
    ASSERT_EQ(mb.frames, 4);
    auto* base = static_cast<uint8_t*>(v4l2_card::map_card(
        nullptr, static_cast<std::size_t>(mb.size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    ASSERT_NE(base, MAP_FAILED);
    video_mmap m{0, 48, 64, VIDEO_PALETTE_RGB24};
    ASSERT_EQ(req(VIDIOCMCAPTURE, &m), 0);
    EXPECT_TRUE(called("S_FMT 64x48 BGR3"));
    EXPECT_TRUE(called("STREAMON"));
    m.frame = 1;
    ASSERT_EQ(req(VIDIOCMCAPTURE, &m), 0);
    int frame = 1; // syncing the later frame fills the earlier one first
    ASSERT_EQ(req(VIDIOCSYNC, &frame), 0);
    const uint8_t* f0 = base + mb.offsets[0];
    const uint8_t* f1 = base + mb.offsets[1];
    EXPECT_EQ(f0[0], 0);
    EXPECT_EQ(f1[0], 1);
    EXPECT_EQ(f1[3], 200); // blue first, as the palette stores it
    EXPECT_EQ(f1[5], 50);
    frame = 0;
    EXPECT_EQ(req(VIDIOCSYNC, &frame), -1);
    EXPECT_EQ(errno, EINVAL);
    // A palette the camera lacks is made from BGR24, here grey at another size.
    m = {2, 24, 32, VIDEO_PALETTE_GREY};
    ASSERT_EQ(req(VIDIOCMCAPTURE, &m), 0);
    EXPECT_TRUE(called("STREAMOFF"));
    EXPECT_TRUE(called("S_FMT 32x24 YUYV"));
    EXPECT_TRUE(called("S_FMT 32x24 BGR3"));
    frame = 2;
    ASSERT_EQ(req(VIDIOCSYNC, &frame), 0);
    int grey = (66 * 50 + 129 * 100 + 25 * 200 + 128) / 256 + 16;
    EXPECT_EQ(base[mb.offsets[2] + 5], grey);
    // Sizes outside the camera's and palettes without a form are refused.
    for (video_mmap bad :
         {video_mmap{3, 48, 641, VIDEO_PALETTE_RGB24}, video_mmap{3, 23, 64, VIDEO_PALETTE_RGB24},
          video_mmap{3, 48, 64, VIDEO_PALETTE_HI240}, video_mmap{4, 48, 64, VIDEO_PALETTE_RGB24}}) {
        EXPECT_EQ(req(VIDIOCMCAPTURE, &bad), -1);
        EXPECT_EQ(errno, EINVAL);
    }
    munmap(base, static_cast<std::size_t>(mb.size));
}

} // namespace
