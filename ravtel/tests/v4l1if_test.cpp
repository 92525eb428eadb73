// The device interface against the simulated card: the requests it sends,
// in order and with their values, as the simulator's trace shows them.
#include "overlayFormat.h"
#include "simulatedCards.h"
#include "v4l1if.h"

#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Filled by collect() and emptied in SetUp; tests that build several devices clear it between
// them.
QStringList messages;

// Debug messages are dropped, so the tests can demand an exact list, or none at all, of the louder
// ones.
void collect(QtMsgType t, const QMessageLogContext&, const QString& text) {
    if (t == QtDebugMsg) return;
    messages << text;
}

// The X server as the device sees it, with plain fields a test sets before it constructs the
// device. The defaults describe a 1024x768 screen, 24 bits deep in 32-bit pixels, least
// significant byte first and without DGA.
struct fakeX : xserver {
    int depth = 24, bpp = 32;
    bool msb = false;
    bool dga = false;
    int major = 1, minor = 1;
    // Not page aligned on purpose of comparison: 0x123 is 291, inside the first 4096-byte page,
    // where the simulated card's base 0x0 lies too.
    unsigned long base = 0x123;
    // The line width told through DGA is kept apart from the desktop size, so a test that changes
    // the screen sets both.
    int width = 1024, w = 1024, h = 768;
    int displayDepth() override { return depth; }
    // A depth other than the current one has no pixel size and gives 0.
    int bitsPerPixel(int d) override { return d == depth ? bpp : 0; }
    bool msbFirst() override { return msb; }
    int desktopWidth() override { return w; }
    int desktopHeight() override { return h; }
    bool dgaDirectVideo() override { return dga; }
    void dgaVersion(int* a, int* b) override { *a = major, *b = minor; }
    void dgaLinear(unsigned long* b, int* wd, int* bank, int* mem) override {
        *b = base, *wd = width, *bank = 0, *mem = 0;
    }
};

// Gives each test a fresh trace file and an empty message list. The tests read the trace in
// portions through requests() or names(), so what one call returns depends on where the last one
// stopped.
class Device : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal check, because the next line would build a string from null if the variable were
        // unset.
        ASSERT_NE(std::getenv("RAVTEL_TEST_CARDS"), nullptr);
        trace = std::string(std::getenv("RAVTEL_TEST_CARDS")) + "/trace";
        // The old trace must go, since seen starts at 0 and lines of an earlier test would count
        // as new.
        std::remove(trace.c_str());
        setenv("DEVSIM_TRACE", trace.c_str(), 1);
        messages.clear();
        qInstallMessageHandler(collect);
    }
    // Runs after the test body, so warnings from the destructors of its local devices are still
    // collected.
    void TearDown() override { qInstallMessageHandler(nullptr); }
    // The trace lines since the last call, without the device path.
    std::vector<std::string> requests() {
        // The file is read from the start at each call and the first seen lines are skipped: after
        // a call that ended at 13 lines, the next returns from index 13 on.
        std::ifstream in(trace);
        std::vector<std::string> out;
        int n = 0;
        for (std::string l; std::getline(in, l); ++n)
            if (n >= seen) out.push_back(l.substr(l.find(' ') + 1));
        seen = n;
        return out;
    }
    // The request names alone.
    std::vector<std::string> names() {
        // Built on requests(), so it uses up the new lines as well; call one or the other for the
        // same portion.
        std::vector<std::string> out;
        for (auto& l : requests())
            out.push_back(l.substr(0, l.find(' ')));
        return out;
    }
    std::string trace;
    // Count of trace lines already handed out.
    int seen = 0;
    fakeX x;
};

using testing::ElementsAre;
using testing::HasSubstr;

TEST_F(Device, ConstructionAndDestructionRequests) {
    {
        v4l1if d("/dev/rv-plain", x);
        // Taken while the device is alive, which keeps the constructor's requests apart from those
        // of the destructor.
        auto r = requests();
        std::vector<std::string> n;
        for (auto& l : r)
            n.push_back(l.substr(0, l.find(' ')));
        // The indexes into r below follow this order: r[4] is the channel selection, r[6] the
        // audio setting and r[11] the picture setting.
        EXPECT_THAT(n, ElementsAre("VIDIOCCAPTURE", "VIDIOCGCAP", "VIDIOCGCHAN", "VIDIOCGCHAN",
                                   "VIDIOCSCHAN", "VIDIOCGAUDIO", "VIDIOCSAUDIO", "VIDIOCGTUNER",
                                   "VIDIOCGWIN", "VIDIOCGPICT", "VIDIOCGFBUF", "VIDIOCSPICT",
                                   "VIDIOCGMBUF"));
        EXPECT_THAT(r[0], HasSubstr("value=0"));
        EXPECT_THAT(r[2], HasSubstr("channel=0 "));
        EXPECT_THAT(r[3], HasSubstr("channel=1 "));
        EXPECT_THAT(r[4], HasSubstr("channel=0 "));
        EXPECT_THAT(r[4], HasSubstr("norm=0"));
        EXPECT_THAT(r[6], HasSubstr("flags=31 "));  // mutable, volume, bass, treble and mute
        EXPECT_THAT(r[11], HasSubstr("palette=5")); // 32 bits, least significant first
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        EXPECT_EQ(d.overlayFormat(), 8);
        EXPECT_FALSE(d.getCapture());
        EXPECT_EQ(d.getNumChannels(), 2);
        EXPECT_STREQ(d.getDeviceName(), "Zarn TV sim");
        EXPECT_STREQ(d.getChannelName(1), "Composite1");
        EXPECT_TRUE(d.capChannelTuner(0));
        EXPECT_FALSE(d.capChannelTuner(1));
        EXPECT_EQ(d.getScreenWidth(), 1024);
        // 1024 pixels of three bytes. The fake X server's 32 bits would make it 4096, so the
        // figure does not come from there.
        EXPECT_EQ(d.getScreenBytesPerLine(), 3072);
        int a, b, w, h;
        d.getCapAMinMax(&a, &b, &w, &h);
        EXPECT_EQ(w, 768);
        EXPECT_EQ(h, 576);
        // The norm changes the largest picture, from 768x576 to 640x480, without a new device.
        d.setChannelNorm(1);
        d.getCapAMinMax(&a, &b, &w, &h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        // Empties the trace, so the list read after the block holds the destructor's requests
        // alone.
        requests();
    }
    auto r = requests();
    // Fatal on a wrong count, because r[0] and r[1] are read next.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_THAT(r[0], HasSubstr("VIDIOCSAUDIO"));
    // The mute bit is part of the 31, so the sound is off before capture is stopped.
    EXPECT_THAT(r[0], HasSubstr("flags=31 "));
    EXPECT_EQ(r[1], "VIDIOCCAPTURE value=0");
}

TEST_F(Device, SettingsScaledToTheCardsRange) {
    v4l1if d("/dev/rv-plain", x);
    // The constructor's requests are thrown away, so each setter below can be expected to add a
    // single line.
    requests();
    // Brightness and hue are centred on 0 and become (value + 128) * 256: -128 gives 0, 0 gives
    // 32768 and 127 gives 65280. Contrast and colour start at 0 and are multiplied by 128: 511
    // gives 65408 and 256 gives 32768.
    struct {
        void (v4l1if::*set)(int);
        int value;
        const char* field;
    } cases[] = {{&v4l1if::setBrightness, 0, "brightness=32768 "},
                 {&v4l1if::setBrightness, -128, "brightness=0 "},
                 {&v4l1if::setContrast, 511, "contrast=65408 "},
                 {&v4l1if::setColor, 256, "colour=32768 "},
                 {&v4l1if::setHue, 127, "hue=65280 "}};
    for (auto& c : cases) {
        (d.*c.set)(c.value);
        auto r = requests();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_THAT(r[0], HasSubstr("VIDIOCSPICT"));
        EXPECT_THAT(r[0], HasSubstr(c.field));
    }
    // These values go to the card as given, without the scaling of the picture settings.
    d.setFreq(772);
    d.setCapture(true);
    d.setVolume(40000);
    d.setAudioMode(2);
    d.setTunerMode(1);
    auto r = requests();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], "VIDIOCSFREQ value=772");
    EXPECT_EQ(r[1], "VIDIOCCAPTURE value=1");
    EXPECT_THAT(r[2], HasSubstr("volume=40000 "));
    EXPECT_THAT(r[3], HasSubstr("mode=2"));
    EXPECT_THAT(r[4], HasSubstr("VIDIOCSTUNER tuner=0 "));
    // The tuner request above is sent all the same; the message comes in addition to it.
    EXPECT_EQ(messages,
              QStringList{"v4l1: Use ::setChannelNorm to set input NORM in ::setTunerMode"});
    EXPECT_TRUE(d.getCapture());
    EXPECT_EQ(d.getVolume(), 40000);
    d.setMute(false);
    EXPECT_FALSE(d.getMute());
    d.setMute(true);
    EXPECT_TRUE(d.getMute());
}

TEST_F(Device, OverlayFormatByPixelLayout) {
    // format is what overlayFormat() answers, palette what is sent to the card. A null warning
    // means that no message at all may appear. The formats the card interface has no palette for
    // are sent as palette 0, with a warning; at 8 bits the byte order makes no difference.
    struct {
        int depth, bpp;
        bool msb;
        int format, palette;
        const char* warning;
    } cases[] = {
        {16, 16, false, 4, 3, nullptr},
        {15, 16, false, 3, 6, nullptr},
        {16, 16, true, 6, 0,
         "v4l1: unsupported overlay video format <6-16 bit TrueColor (BE)> in ::v4l1if"},
        {15, 16, true, 5, 0,
         "v4l1: unsupported overlay video format <5-15 bit TrueColor (BE)> in ::v4l1if"},
        {8, 8, false, 1, 2, nullptr},
        {8, 8, true, 1, 2, nullptr},
        {24, 24, false, 7, 4, nullptr},
        {24, 24, true, 9, 0,
         "v4l1: unsupported overlay video format <9-24 bit TrueColor (BE: rgb)> in ::v4l1if"},
        {24, 32, true, 10, 0,
         "v4l1: unsupported overlay video format <10-32 bit TrueColor (BE: -rgb)> in ::v4l1if"},
        {4, 4, false, 0, 0, "v4l1: Unknown color depth found: 0"},
    };
    for (auto& c : cases) {
        // Set before the device is built, since the constructor works out the format from these
        // answers.
        x.depth = c.depth, x.bpp = c.bpp, x.msb = c.msb;
        messages.clear();
        v4l1if d("/dev/rv-plain", x);
        EXPECT_EQ(d.overlayFormat(), c.format) << c.depth << " " << c.bpp << " " << c.msb;
        // Keeps the last picture request of the constructor, the one that leaves the palette in
        // force. An empty string, when there was none, fails the check.
        std::string spict;
        for (auto& l : requests())
            if (l.rfind("VIDIOCSPICT", 0) == 0) spict = l;
        EXPECT_THAT(spict, HasSubstr("palette=" + std::to_string(c.palette)));
        if (c.warning)
            EXPECT_TRUE(messages.contains(c.warning)) << messages.join("\n").toStdString();
        else
            EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    }
    // The fake still has the 4-bit layout of the last row, so construction warns again; that
    // message is cleared before the setter is tried.
    v4l1if d("/dev/rv-plain", x);
    messages.clear();
    // A number past the formats of the table has no name to print, hence the empty brackets, and
    // falls back to palette 0.
    d.setOverlayFormat(11);
    EXPECT_EQ(messages, QStringList{"v4l1: unsupported overlay video format <> in ::v4l1if"});
    EXPECT_THAT(requests().back(), HasSubstr("palette=0"));
    // An unsupported format does not stick: a later valid one is sent with its own palette.
    d.setOverlayFormat(4);
    EXPECT_THAT(requests().back(), HasSubstr("palette=3"));
}

TEST_F(Device, GrabBufferOrder) {
    v4l1if d("/dev/rv-plain", x);
    int w = 64, h = 48;
    // Without this the constructor's requests would stand before the priming ones.
    requests();
    // A size other than zero is used as it is; compare the next test, where zeros are filled in.
    ASSERT_TRUE(d.setupGrab(true, &w, &h, VIDEO_PALETTE_RGB24));
    // Priming queues and waits for buffer 1; buffer 0 is next.
    EXPECT_THAT(requests(),
                ElementsAre("VIDIOCMCAPTURE frame=1 height=48 width=64 format=4 number=0",
                            "VIDIOCSYNC value=1"));
    // A stream queues the other buffer first and waits for it; then one
    // capture stays queued while the previous buffer comes back.
    char* first = d.grab(false);
    EXPECT_THAT(requests(),
                ElementsAre(HasSubstr("frame=1 "), HasSubstr("frame=0 "), "VIDIOCSYNC value=1"));
    char* second = d.grab(false);
    EXPECT_THAT(requests(), ElementsAre(HasSubstr("frame=1 "), "VIDIOCSYNC value=0"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The waits show where the pictures come from: the first from buffer 1, the second from buffer
    // 0. The first pointer therefore stays distinct from the second, but its buffer has been
    // queued again by then.
    EXPECT_NE(first, second);
    // The stream keeps one capture queued; the destruction waits for it.
}

TEST_F(Device, SingleGrabsAlternateAndPrimingCanFail) {
    v4l1if d("/dev/rv-busy", x);
    // Zero sizes are replaced by those of the capture window set below and written back through
    // the pointers.
    int w = 0, h = 0;
    d.setCapAWin(0, 0, 80, 60);
    requests();
    d.setupGrab(false, &w, &h, VIDEO_PALETTE_RGB24);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 60);
    EXPECT_EQ(messages, QStringList{"v4l1: Grabber chip can't sync"});
    EXPECT_THAT(names(), ElementsAre("VIDIOCMCAPTURE")); // nothing counted, nothing waited
    // The failed priming did not move on to the other buffer: this grab starts with 1, whereas
    // after a successful priming 0 would be next. A single grab queues one buffer and waits for
    // the same one.
    char* a = d.grab(true);
    EXPECT_THAT(requests(), ElementsAre(HasSubstr("frame=1 "), "VIDIOCSYNC value=1"));
    char* b = d.grab(true);
    EXPECT_THAT(requests(), ElementsAre(HasSubstr("frame=0 "), "VIDIOCSYNC value=0"));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
}

// A grab whose wait for the frame fails gives no picture, so nothing is
// written from a buffer the card never filled.
TEST_F(Device, AFailedFrameWaitGivesNoPicture) {
    v4l1if d("/dev/rv-nosync", x);
    int w = 0, h = 0;
    d.setCapAWin(0, 0, 80, 60);
    d.setupGrab(true, &w, &h, VIDEO_PALETTE_RGB24);
    // Asked twice, because grabs alternate between the buffers and neither may yield a picture.
    EXPECT_EQ(d.grab(true), nullptr);
    EXPECT_EQ(d.grab(true), nullptr);
    // Either buffer number will do; which of them fails first is not what is tested.
    EXPECT_TRUE(messages.contains("v4l1: VIDIOCSYNC in ::grabWait (frame 0)") ||
                messages.contains("v4l1: VIDIOCSYNC in ::grabWait (frame 1)"))
        << messages.join("|").toStdString();
}

TEST_F(Device, ClipsAndTheOverlayWindow) {
    {
        v4l1if d("/dev/rv-plain", x);
        requests();
        d.clearCapAClips();
        // The clip is given by two corners and an origin, and sent as position and size: 10 - 5 =
        // 5 for both coordinates, then 20 - 10 = 10 wide and 30 - 10 = 20 high. The 1 returned
        // says that the clip was taken.
        EXPECT_EQ(d.addCapAClip(10, 10, 20, 30, 5, 5), 1);
        EXPECT_TRUE(d.capAClipsChanged());
        EXPECT_EQ(d.setCapAWin(8, 8, 396, 296), 1);
        d.setCapAClip(true);
        auto r = requests();
        // The window and the clip reach the card in one VIDIOCSWIN, followed by the picture
        // request and its reading back.
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0], "VIDIOCSWIN x=8 y=8 width=396 height=296 chromakey=0 flags=0 clipcount=1 "
                        "clip=5,5,10,20");
        EXPECT_THAT(r[1], HasSubstr("VIDIOCSPICT"));
        EXPECT_THAT(r[2], HasSubstr("VIDIOCGPICT"));
        // The same clip again changes nothing; without clips none is sent.
        d.clearCapAClips();
        d.addCapAClip(10, 10, 20, 30, 5, 5);
        // The comparison is with the list before clearCapAClips(), so clearing and adding the same
        // clip counts as no change.
        EXPECT_FALSE(d.capAClipsChanged());
        d.setCapAClip(false);
        EXPECT_THAT(requests()[0], HasSubstr("clipcount=0"));
        int a, b, w, h;
        d.getCapAWin(&a, &b, &w, &h);
        // Compares the sum of the four values, 708, with that of the window set above.
        EXPECT_EQ(a + b + w + h, 8 + 8 + 396 + 296);
    }
    v4l1if d("/dev/rv-noclip", x);
    requests();
    // A card without clipping refuses the clip with 0. The list stays unchanged, and turning
    // clipping on still sends a count of 0.
    EXPECT_EQ(d.addCapAClip(10, 10, 20, 30, 0, 0), 0);
    EXPECT_FALSE(d.capAClipsChanged());
    d.setCapAWin(0, 0, 100, 100);
    d.setCapAClip(true);
    EXPECT_THAT(requests()[0], HasSubstr("clipcount=0"));
}

// Input 2 can be selected, but there is no audio record for it. The setters then send nothing, and
// the volume reads 0 in spite of the 100 just set.
TEST_F(Device, AnInputBeyondTheAudioRecordsTouchesNoAudio) {
    v4l1if d("/dev/rv-three", x);
    d.setChannel(2);
    // Drops the requests of construction and channel change, so that the empty trace below speaks
    // for the audio calls.
    requests();
    EXPECT_EQ(d.getChannel(), 2);
    EXPECT_EQ(d.getAudio(), 2);
    d.setVolume(100);
    d.setMute(false);
    d.setAudioMode(1);
    EXPECT_EQ(d.getVolume(), 0);
    EXPECT_FALSE(d.capAudioVolume());
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(d.getMute());
}

TEST_F(Device, StopFailingAtTheEndIsOnlyAWarning) {
    { v4l1if d("/dev/rv-stuck", x); }
    // The first message comes from the constructor, the second from the destructor, which is why
    // the device lives in its own block. Neither failure is thrown.
    EXPECT_EQ(messages, (QStringList{"v4l1: VIDIOCCAPTURE in ::v4l1if",
                                     "v4l1: ioctl VIDIOCCAPTURE in v4l1if::~v4l1if"}));
}

TEST_F(Device, FrameBufferCheckedAgainstDga) {
    x.dga = true;
    // With 24-bit pixels the X side has 1024 * 3 = 3072 bytes a line, as the card does; with 32 it
    // would have 4096.
    x.bpp = 24;
    // Another major version turns the DGA comparison off with a warning, and the device is still
    // built.
    x.major = 2, x.minor = 0;
    { v4l1if d("/dev/rv-plain", x); }
    EXPECT_EQ(messages, (QStringList{"v4l1: X-Server DGA extension version mismatch, disabled",
                                     "v4l1: server version 2.0 != included version 1.1"}));
    // Same 4096-byte page, same depth and size: passes quietly.
    x.major = 1, x.minor = 1;
    // The version messages must be gone before silence can be expected.
    messages.clear();
    { v4l1if d("/dev/rv-plain", x); }
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

// A card the viewer cannot use is thrown to the caller (which ends the
// viewer): the warnings name the disagreement, the failure's own text is
// the fatal line where there is one.
TEST_F(Device, FrameBufferDisagreementsAreThrown) {
    x.dga = true;
    x.bpp = 24;
    // warnings holds the comparison messages in order, fatal the exception's text. The text is
    // empty where the warnings have already told the reason.
    struct Case {
        const char* name;
        fakeX x;
        const char* device;
        QStringList warnings;
        std::string fatal;
    };
    // Copies of a fake that agrees with the card, each then changed in one respect, so that a row
    // can fail for that reason alone.
    fakeX base = x, depth = x, size = x, none = x;
    // Another 4096-byte page than the card's 0x0.
    base.base = 0x100000;
    depth.depth = 16, depth.bpp = 16;
    // 800 pixels of three bytes make the 2400 in the expected message.
    size.width = 800, size.w = 800, size.h = 600;
    // A base of 0 would equal the card's own, yet it is refused by itself, before any disagreement
    // is reported.
    none.base = 0;
    const Case cases[] = {
        {"base",
         base,
         "/dev/rv-plain",
         {"v4l1: Video4Linux and DGA disagree about the framebuffer base",
          "v4l1: Video4Linux: 0x0, dga: 0x100000!",
          "v4l1: you probably want to insmod the bttv module with \"vidmem=0x001\"\n"},
         ""},
        {"depth",
         depth,
         "/dev/rv-plain",
         {"v4l1: Video4Linux and DGA disagree about the color depth",
          "v4l1: Video4Linux: 24, DGA: 16.", "v4l1: Is tvprep installed correctly?"},
         ""},
        {"size",
         size,
         "/dev/rv-plain",
         {"v4l1: Video4Linux and DGA disagree about the screen size",
          "v4l1: Video4Linux: 1024x768x3072, DGA: 800x600x2400!",
          "v4l1: Is tvprep installed correctly?"},
         ""},
        {"no base", none, "/dev/rv-plain", {}, "v4l1: can not allocate frame buffer base: 0x0"},
        {"missing",
         x,
         "/dev/rv-missing",
         {},
         "v4lx: Error opening v4lx device /dev/rv-missing: No such file or directory in ::v4lxif"},
    };
    for (const Case& c : cases) {
        messages.clear();
        // The rows are const and the xserver methods are not, so the device gets a copy.
        fakeX f = c.x;
        try {
            v4l1if d(c.device, f);
            // Reached when the constructor returns, which is the failure here.
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const deviceFailure& e) {
            EXPECT_EQ(e.what(), c.fatal) << c.name;
        }
        // Other messages are left out of the comparison, but the failure text prints them all.
        QStringList warned;
        for (const QString& m : messages)
            if (m.startsWith("v4l1: Video4Linux") || m.startsWith("v4l1: you") ||
                m.startsWith("v4l1: Is"))
                warned << m;
        EXPECT_EQ(warned, c.warnings) << c.name << ": " << messages.join("|").toStdString();
    }
}

} // namespace
