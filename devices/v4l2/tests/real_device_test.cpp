// One frame from the machine's first capture device through the device
// library, where there is one.
#include "../../v4l1.h"
#include "../../zdev.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

namespace {

TEST(RealDevice, GrabsOneFrame) {
    int fd = zdev_open("/dev/video0", O_RDWR);
    if (fd < 0) GTEST_SKIP() << "no V4L2 capture device";
    video_capability c{};
    ASSERT_EQ(zdev_ioctl(fd, VIDIOCGCAP, &c), 0);
    video_mbuf mb{};
    ASSERT_EQ(zdev_ioctl(fd, VIDIOCGMBUF, &mb), 0);
    void* base = zdev_mmap(nullptr, static_cast<std::size_t>(mb.size), PROT_READ | PROT_WRITE,
                           MAP_SHARED, fd, 0);
    ASSERT_NE(base, MAP_FAILED);
    int w = c.maxwidth < 320 ? c.maxwidth : 320, h = c.maxheight < 240 ? c.maxheight : 240;
    video_mmap m{0, h, w, VIDEO_PALETTE_RGB24};
    ASSERT_EQ(zdev_ioctl(fd, VIDIOCMCAPTURE, &m), 0);
    int frame = 0;
    EXPECT_EQ(zdev_ioctl(fd, VIDIOCSYNC, &frame), 0);
    zdev_munmap(base, static_cast<std::size_t>(mb.size));
    EXPECT_EQ(zdev_close(fd), 0);
}

// Of nodes other than cards and sound devices only plain files and the
// null device pass through, and card requests fail on them.
TEST(RealDevice, PlainFiles) {
    errno = 0;
    EXPECT_EQ(zdev_open("/dev/zero", O_RDONLY), -1); // no capture card
    EXPECT_EQ(errno, ENODEV);
    int fd = zdev_open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    video_capability c{};
    EXPECT_EQ(zdev_ioctl(fd, VIDIOCGCAP, &c), -1);
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(zdev_close(fd), 0);
}

} // namespace
