// The screen widget on the simulated card inside an X session: placement
// edge cases, cached settings, muting while tuning, the on-screen display
// and the visual chooser.
#include "channel.h"
#include "simulatedCards.h"
#include "telvTVScreenWidget.h"
#include "testApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QX11Info>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
// Xlib's macros after every Qt header.
#include "chooseVisual.h"
#include "toolbarIcons.h"
#include "videoModes.h"

namespace {

using testing::HasSubstr;

// Runs the screen widget on a simulated card and checks the requests that reach the card as well
// as what appears on screen. The simulator logs requests to a trace file, SetUp() starts each test
// with none, make() builds the window, and lines() picks requests out of the log. Much of the
// behaviour comes later through events and timers, so tests use waitFor(), which keeps the event
// loop running. The last tests need no card: they cover the choice of visual, the server's video
// modes and the tool-bar pictures.
class Screen : public testing::Test {
  protected:
    // Widgets need the application object, so it is made before the first test of the suite.
    static void SetUpTestSuite() { ensureApp(); }
    void SetUp() override {
        // An X display is required. Without one the test stops here, before any window is built.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr);
        trace = std::string(std::getenv("RAVTEL_TEST_CARDS")) + "/trace";
        // An old trace would add its requests to the counts, so it is removed first.
        std::remove(trace.c_str());
        setenv("DEVSIM_TRACE", trace.c_str(), 1);
    }
    // A top-level window at (x, y) holding a screen widget that fills it.
    void make(int x, int y, int w, int h, bool capture = true) {
        top = std::make_unique<QWidget>();
        top->setGeometry(x, y, w, h);
        screen = new telvTVScreenWidget(top.get(), "tvscreen", capture, "/dev/rv-plain", 772, 0);
        screen->setGeometry(0, 0, w, h);
        top->show();
        // An X window reaches its place some time after show(). The position has to be settled
        // before postInit(), since the overlay is placed in coordinates of the whole screen.
        waitFor([&] { return top->isVisible() && screen->mapToGlobal(QPoint()) == QPoint(x, y); });
        screen->postInit();
    }
    void TearDown() override {
        // Deletes the screen widget too, as the window's child. The events still waiting are then
        // handled before the next window is made.
        top.reset();
        QApplication::processEvents();
    }
    // The condition is tested before the time, so one that already holds returns true without
    // handling any events. Each round handles events for up to 20 ms; after ms milliseconds the
    // result is false.
    template <class F> bool waitFor(F done, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // Returns the matching trace lines in order, without the part before the first space. The
    // request may include the start of its arguments, as in "VIDIOCSPICT brightness=35328". A
    // missing trace gives an empty list.
    std::vector<std::string> lines(const std::string& request) {
        std::ifstream in(trace);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.find(" " + request) != std::string::npos)
                out.push_back(l.substr(l.find(' ') + 1));
        return out;
    }
    // The display's label and bar are windows of their own, not children of the screen widget, so
    // they are found by object name. Null if there is none.
    static QWidget* topLevel(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name) return w;
        return nullptr;
    }
    std::string trace;
    std::unique_ptr<QWidget> top;
    telvTVScreenWidget* screen = nullptr;
};

TEST_F(Screen, PlacementAlignsToFourAndCentresWideWidgets) {
    // In the first row the left edge 5 rounds up to 8 and the right edge 405 down to 404, giving
    // width 396; 7 and 307 become 8 and 304, giving height 296. In the second, 1000 is cut to 768
    // and centred: 8 + (1000 - 768) / 2 = 124. In the third, 1024 - 900 = 124 columns are visible
    // and the other 276 are clipped. In the fourth, 768 - 600 = 168 rows are visible and 132 are
    // clipped.
    struct {
        int x, y, w, h;
        const char* window;
    } cases[] = {
        {5, 7, 400, 300, "VIDIOCSWIN x=8 y=8 width=396 height=296 chromakey=0 flags=0 clipcount=0"},
        {8, 8, 1000, 300,
         "VIDIOCSWIN x=124 y=8 width=768 height=300 chromakey=0 flags=0 clipcount=0"},
        // Off the right edge of the 1024-pixel screen: clipped from there.
        {900, 8, 400, 300,
         "VIDIOCSWIN x=900 y=8 width=400 height=300 chromakey=0 flags=0 "
         "clipcount=1 clip=124,0,276,300"},
        {8, 600, 400, 300,
         "VIDIOCSWIN x=8 y=600 width=400 height=300 chromakey=0 flags=0 "
         "clipcount=1 clip=0,168,400,132"},
    };
    for (auto& c : cases) {
        make(c.x, c.y, c.w, c.h);
        auto w = lines("VIDIOCSWIN");
        ASSERT_FALSE(w.empty()) << c.window;
        EXPECT_EQ(w.front(), c.window);
        EXPECT_EQ(lines("VIDIOCCAPTURE").back(), "VIDIOCCAPTURE value=1");
        // Called by hand so that each row starts with an empty trace; otherwise front() would
        // return the first row's request every time.
        TearDown();
        SetUp();
    }
}

TEST_F(Screen, SettingsReachTheCardOnceAndTuningMutes) {
    make(8, 8, 320, 240);
    screen->changeFrequencySLOT(772); // the start value: already there
    // Of the four frequency calls only this one may reach the card: 772 is already set, the second
    // 2804 repeats the first, and the negative value is dropped.
    screen->changeFrequencySLOT(2804);
    screen->changeFrequencySLOT(2804);
    // Brightness counts from the middle of the card's range in steps of 256: 32768 + 10 * 256 =
    // 35328.
    screen->changeBrightnessSLOT(10);
    screen->changeBrightnessSLOT(10);
    screen->changeSourceSLOT(0);
    screen->changeFrequencySLOT(-2804); // never sent to the card
    EXPECT_EQ(lines("VIDIOCSFREQ").size(), 1u);
    EXPECT_EQ(lines("VIDIOCSPICT brightness=35328").size(), 1u);
    EXPECT_TRUE(lines("VIDIOCSCHAN").size() == 1u); // only the construction's

    channel c;
    c.frequency = 3700;
    c.input = 0;
    size_t before = lines("VIDIOCSAUDIO").size();
    screen->changeChannelValuesSLOT(&c, 4);
    auto a = lines("VIDIOCSAUDIO");
    ASSERT_EQ(a.size(), before + 1);
    // The lowest flag bit is mute, so 31 is 30 with the sound off. The space after the number
    // keeps longer numbers from matching.
    EXPECT_THAT(a.back(), HasSubstr("flags=31 ")); // muted while the tuner settles
    EXPECT_EQ(c.number, 4);
    // The sound comes back later, from the event loop, so this has to wait. Exactly one further
    // request is expected.
    ASSERT_TRUE(waitFor([&] { return lines("VIDIOCSAUDIO").size() == before + 2; }, 2000));
    EXPECT_THAT(lines("VIDIOCSAUDIO").back(), HasSubstr("flags=30 "));

    // Muted by the user, a channel change leaves the sound off.
    screen->toggleAudioMuteSLOT();
    // Counted after the toggle, so the loop below looks only at requests made by the channel
    // change.
    before = lines("VIDIOCSAUDIO").size();
    c.frequency = 4852;
    screen->changeChannelValuesSLOT(&c, 5);
    QApplication::processEvents(QEventLoop::AllEvents, 300);
    for (size_t i = before; i < lines("VIDIOCSAUDIO").size(); ++i)
        EXPECT_THAT(lines("VIDIOCSAUDIO")[i], HasSubstr("flags=31 "));
}

TEST_F(Screen, OnScreenDisplayByLevel) {
    make(8, 8, 400, 300);
    QWidget* label = topLevel("label");
    QWidget* bar = topLevel("bar");
    ASSERT_TRUE(label && bar);
    channel c;
    c.name = "Test";
    screen->changeChannelValuesSLOT(&c, 1);
    EXPECT_FALSE(label->isVisible()); // level 0 shows nothing
    screen->showOSDEnableSLOT(1);
    // " 7 -- Test" has 10 characters, so 15 blanks fill it up to 25.
    screen->changeChannelValuesSLOT(&c, 7);
    EXPECT_TRUE(label->isVisible());
    // Number and name padded to 25 characters, then the time.
    EXPECT_THAT(static_cast<QLabel*>(label)->text().toStdString(),
                testing::MatchesRegex(" 7 -- Test {15}[0-9]+:[0-9]+:[0-9]+"));
    // Hides the label at once, so the next check sees only what the mute toggle does at level 1.
    screen->unShowOSDSLOT();
    screen->toggleAudioMuteSLOT();
    EXPECT_FALSE(label->isVisible()); // sound texts from level 2
    screen->showOSDEnableSLOT(2);
    // The second toggle turns the sound on again, hence the text.
    screen->toggleAudioMuteSLOT();
    EXPECT_EQ(static_cast<QLabel*>(label)->text(), " Sound unmuted");
    screen->changeContrastSLOT(100);
    EXPECT_FALSE(bar->isVisible()); // bars from level 3
    screen->showOSDEnableSLOT(3);
    // The bar shows a percentage, and 511 fills it to 100.
    screen->changeContrastSLOT(511);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(static_cast<QProgressBar*>(bar)->value(), 100);
    // Placed from the overlay window: (8, 8) 400x300.
    EXPECT_EQ(bar->geometry(), QRect(8 + 40, 8 + 300 - 60, 320, 15));
    EXPECT_TRUE(waitFor([&] { return !bar->isVisible(); }, 5000)); // hidden after 3 s
}

TEST_F(Screen, SnapshotsOfTheOverlaySizeOnlyWithCapture) {
    QTemporaryDir dir;
    // Kept in a variable because the slot is handed a bare pointer into it.
    QByteArray prefix = QFile::encodeName(dir.path() + "/snap");
    make(5, 7, 400, 300);
    screen->showOSDEnableSLOT(2);
    // The 0 turns the fixed size off, so 160 x 120 is ignored. The 2 selects a pnm file; the 1 in
    // the later call selects jpg.
    screen->snapShotSLOT(prefix.constData(), 0, 160, 120, 2, 75);
    QFile f(dir.path() + "/snap000.pnm");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // With no fixed size, the overlay window's.
    QByteArray header = "P6\n" + QByteArray::number(screen->overlayWidth()) + "\n" +
                        QByteArray::number(screen->overlayHeight()) + "\n255\n";
    EXPECT_EQ(f.read(header.size()), header);
    // Rules out the 160 of the call. For this window the placement gives 396.
    EXPECT_GT(screen->overlayWidth(), 300);
    EXPECT_EQ(static_cast<QLabel*>(topLevel("label"))->text(),
              " wrote " + dir.path() + "/snap000.pnm");
    screen->snapShotSLOT(prefix.constData(), 1, 160, 120, 1, 75);
    // Numbers are found per file type: the jpg gets 000 although snap000.pnm exists, so the next
    // pnm would be 001.
    EXPECT_TRUE(QFile::exists(dir.path() + "/snap000.jpg"));
    TearDown();
    make(5, 7, 400, 300, false);
    screen->snapShotSLOT(prefix.constData(), 1, 160, 120, 2, 75);
    EXPECT_FALSE(QFile::exists(dir.path() + "/snap001.pnm"));
}

TEST_F(Screen, VisualOfTheRootDepth) {
    Display* dpy = QX11Info::display();
    Visual* v = nullptr;
    // Neither a class nor the -1 of a failure, so the checks show that the call really set it.
    int cls = -2;
    EXPECT_EQ(chooseVisual(dpy, nullptr, &v, &cls), DefaultDepth(dpy, DefaultScreen(dpy)));
    EXPECT_EQ(cls, TrueColor);
    // The class name is accepted in lower case too.
    EXPECT_EQ(chooseVisual(dpy, "truecolor", &v, &cls), DefaultDepth(dpy, DefaultScreen(dpy)));
    testing::internal::CaptureStdout();
    // The message speaks of using the default, but the caller gets -1 both as the depth and as the
    // class.
    EXPECT_EQ(chooseVisual(dpy, "PseudoColor", &v, &cls), -1);
    EXPECT_EQ(cls, -1);
    // A name starting with 0x is read as a visual's number. ZZ is not hexadecimal, so the error is
    // followed by a list of the visuals there are.
    chooseVisual(dpy, "0xZZ", &v, &cls);
    chooseVisual(dpy, "Nonsense", &v, &cls);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("fatal: qt_visual: No visuals available with class name "
                               "\"PseudoColor\", using default\n"));
    EXPECT_THAT(out, HasSubstr("fatal: qt_visual: Bad visual id \"0xZZ\", using default\n"
                               "Listing all visuals:\nVisual class       TrueColor  ( 4 ) \n"));
    EXPECT_THAT(out, HasSubstr("fatal: qt_visual: Unknown visual class named \"Nonsense\""));
}

// The real back end: the version as the server reports it, and its mode
// lines with the current mode first.
TEST(XServer, VideoModeExtensionOfTheDisplay) {
    std::unique_ptr<xserver> x = makeXserver(QX11Info::display());
    int major = -1, minor = -1;
    if (!x->vidModeVersion(&major, &minor)) {
        EXPECT_FALSE(queryVideoModes(*x).usable); // Xvfb built without it
        return;
    }
    std::vector<videoModeSize> lines = x->vidModeLines();
    ASSERT_FALSE(lines.empty());
    // The current mode comes first, so its size must be that of the screen.
    EXPECT_EQ(lines[0].width,
              DisplayWidth(QX11Info::display(), DefaultScreen(QX11Info::display())));
    EXPECT_EQ(lines[0].height,
              DisplayHeight(QX11Info::display(), DefaultScreen(QX11Info::display())));
    // Only version 0.8 is required to be usable; for other versions nothing is claimed.
    if (major == 0 && minor == 8) {
        EXPECT_TRUE(queryVideoModes(*x).usable);
    }
}

// With no desktop theme every tool-bar name falls back to the viewer's own
// 22 x 22 picture; a name without a picture gives none.
TEST(ToolbarIcons, OwnPicturesBehindEveryName) {
    QIcon::setThemeName(QString());
    for (const char* name :
         {"forward.xpm", "back.xpm", "ravtel_capture.xpm", "ravtel_snap.xpm", "transform.xpm",
          "viewzoom.xpm", "ravtel_vol_up.xpm", "ravtel_mute_on.xpm", "ravtel_vol_down.xpm",
          "ravtel_cs.xpm", "exit.xpm"}) {
        QIcon icon = ravtelIcon(name);
        // Stops at the first missing picture, since a null icon has no pixmap whose size could be
        // checked.
        ASSERT_FALSE(icon.isNull()) << name;
        QImage picture = icon.pixmap(22, 22).toImage();
        EXPECT_EQ(picture.size(), QSize(22, 22)) << name;
        EXPECT_TRUE(picture.hasAlphaChannel()) << name;
    }
    EXPECT_TRUE(ravtelIcon("nosuch.xpm").isNull());
}

} // namespace
