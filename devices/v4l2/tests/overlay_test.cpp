// The software overlay on a private X server: the camera's picture appears
// in the root window inside the overlay rectangle, and not in its clips.
#include "../../v4l1.h"
#include "../v4l2_card.h"
#include "fake_libv4l2.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
// Last: the X headers define names that clash with the test framework's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

unsigned long pixel(Display* d, int x, int y) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return p;
}

TEST(Overlay, PicturesTheWindowMinusItsClips) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) GTEST_SKIP() << "no display";
    fake_v4l2::reset();
    int fd = v4l2_card::open_card("/dev/video0", O_RDWR);
    ASSERT_GE(fd, 0);
    video_clip clip{10, 10, 20, 20, nullptr};
    video_window w{100, 50, 64, 48, 0, 0, &clip, 1};
    ASSERT_EQ(v4l2_card::request(fd, VIDIOCSWIN, &w), 0);
    unsigned long inside_clip = pixel(d, 115, 65), outside = pixel(d, 99, 49);
    int on = 1;
    ASSERT_EQ(v4l2_card::request(fd, VIDIOCCAPTURE, &on), 0);
    // The camera's frames are red 50, green 100, blue 200 everywhere.
    const unsigned long camera = 50ul << 16 | 100ul << 8 | 200ul;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pixel(d, 140, 80) != camera && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(pixel(d, 140, 80), camera);
    EXPECT_EQ(pixel(d, 101, 50), camera); // the first pixel carries a frame number
    EXPECT_EQ(pixel(d, 163, 97), camera);
    EXPECT_EQ(pixel(d, 115, 65), inside_clip);
    EXPECT_EQ(pixel(d, 99, 49), outside);
    int off = 0;
    EXPECT_EQ(v4l2_card::request(fd, VIDIOCCAPTURE, &off), 0);
    EXPECT_TRUE(fake_v4l2::called("S_FMT 64x48 BGR3"));
    v4l2_card::close_card(fd);
    XCloseDisplay(d);
}

} // namespace
