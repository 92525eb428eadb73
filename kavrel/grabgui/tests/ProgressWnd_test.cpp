// The progress window: its label arithmetic, and whole runs of the engine
// from the simulated card: a grab, a grab with a conversion pass, a run
// that ends before its first frame, pause, continue, abort and close.
#include "ProgressWnd.h"

#include "grabEnv.h"
#include "libgrab.h"
#include "progressLabels.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Checks the label functions with fixed numbers, then drives whole engine runs through the
// progress window. Settings go straight to the engine, and constructing a ProgressWnd starts the
// run, so configure() has to come before the window. The run's progress is then seen through the
// window's title, labels and buttons, which the tests wait on with waitFor and a time limit.
TEST(ProgressLabels, LostFramesFpsAndTime) {
    const struct {
        int n;
        const char* dest;
        int lost;
    } lost[] = {
        {120, "out.pmm [123]", 3}, {120, "out.pmm", -1}, {4, "a[5] b[9]", 5}, {0, "[0]", 0}};
    // Worked through: 123 - 120 = 3; without a bracket 119 - 120 = -1; in "a[5] b[9]" the last
    // bracket counts, so 9 - 4 = 5.
    for (auto c : lost)
        EXPECT_EQ(lostFrames(c.n, c.dest), c.lost) << c.dest;
    EXPECT_EQ(fpsText(12, 0), "0.0");
    EXPECT_EQ(fpsText(50, 2), "25.0");
    // 7 / 3 is 2.33, shown with one decimal.
    EXPECT_EQ(fpsText(7, 3), "2.3");
    EXPECT_EQ(timeText(0), "0:00.00");
    EXPECT_EQ(timeText(90), "0:01.30");
    EXPECT_EQ(timeText(3661), "1:01.01");
    EXPECT_EQ(timeText(36000 + 59 * 60 + 59), "10:59.59");
}

void configure(std::initializer_list<std::pair<const char*, const char*>> options) {
    for (auto [name, value] : options)
        libgrab_configure(name, value);
}

// Engine settings outlast a test, so the constructor resets those that other tests here change,
// such as the missing device and the ppm conversion. The limit and the file name are left for each
// test to set.
struct Runs : ::testing::Test {
    Runs() {
        grabApp();
        configure({{"grabdevice", "/dev/bttv"},
                   {"do_sound", "0"},
                   {"width", "64"},
                   {"height", "48"},
                   {"grab_file_fmt", "raw24"},
                   {"conv_file_fmt", ""}});
    }
    bool done(ProgressWnd& w, int ms = 20000) {
        // The title is the sign that the run has ended; the wait gives false if it does not change
        // in time.
        return waitFor([&] { return w.windowTitle() == "kavrelgrab done"; }, ms);
    }
    static bool exists(const char* name) {
        return QFileInfo::exists((grabDir() + "/" + name).c_str());
    }
};

TEST_F(Runs, AGrabEndsDoneWithItsFramesWritten) {
    configure({{"limit", "5"}, {"grabname", "g%d.raw"}});
    ProgressWnd w;
    EXPECT_EQ(w.windowTitle(), "kavrelgrab working...");
    ASSERT_TRUE(done(w));
    EXPECT_EQ(w.SourceLabel->text(), "finished");
    EXPECT_EQ(w.DestLabel->text(), "");
    // Frames count from 0, so a limit of 5 ends at frame 4 and g5.raw must not exist.
    EXPECT_EQ(w.FrameLabel->text(), "4");
    EXPECT_EQ(w.PushButton_17->text(), "Done");
    EXPECT_TRUE(w.PushButton_17->isEnabled());
    EXPECT_FALSE(w.PushButton_18->isEnabled());
    EXPECT_TRUE(exists("g0.raw") && exists("g4.raw"));
    EXPECT_FALSE(exists("g5.raw"));
    w.PushButton_17->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(Runs, AConversionPassSetsFpsAndDisablesBothButtons) {
    configure({{"limit", "3"},
               {"grabname", "c%d.raw"},
               {"conv_file_fmt", "ppm"},
               {"convname", "c%d.ppm"}});
    ProgressWnd w;
    // A short conversion may be over before the disabled button is seen, so a finished run also
    // satisfies this wait.
    ASSERT_TRUE(waitFor(
        [&] { return !w.PushButton_17->isEnabled() || w.windowTitle() == "kavrelgrab done"; },
        20000));
    ASSERT_TRUE(done(w));
    EXPECT_EQ(w.FPSLabel->text(), "25");
    EXPECT_FALSE(w.PushButton_18->isEnabled());
    EXPECT_TRUE(exists("c2.ppm"));
}

TEST_F(Runs, TheEndNoteTakesTheDestinationsPlace) {
    configure({{"limit", "2"}, {"grabname", "n%d.raw"}});
    ProgressWnd w;
    // The note is set while the run is still going and has to appear only in the end state, where
    // the label would otherwise be empty.
    w.setEndNote("nothing converted: MPEG output is off");
    ASSERT_TRUE(done(w));
    EXPECT_EQ(w.DestLabel->text(), "nothing converted: MPEG output is off");
}

TEST_F(Runs, ARunEndingBeforeItsFirstFrameReachesDone) {
    configure({{"grabdevice", "/dev/kg-missing"}, {"limit", "5"}, {"grabname", "m%d.raw"}});
    // Clears the text so that the check below sees only an error from this run.
    takeErrorText();
    ProgressWnd w;
    ASSERT_TRUE(done(w, 10000));
    EXPECT_NE(takeErrorText(), "");
    EXPECT_TRUE(w.PushButton_17->isEnabled());
    EXPECT_FALSE(exists("m0.raw"));
}

TEST_F(Runs, PauseContinueAndAbort) {
    // The limit is far beyond what the time allowed can grab, so only the abort can end the run.
    configure({{"limit", "100000"}, {"grabname", "p%d.raw"}});
    ProgressWnd w;
    ASSERT_TRUE(waitFor([&] { return w.FrameLabel->text().toInt() >= 2; }, 10000));
    w.PushButton_18->click();
    EXPECT_EQ(w.PushButton_18->text(), "Continue");
    // Paused: after the frame in flight no further one comes.
    waitFor([] { return false; }, 300);
    QString held = w.FrameLabel->text();
    // The first wait lets the frame in flight arrive; this second one is the actual test that the
    // number holds still.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(w.FrameLabel->text(), held);
    w.PushButton_18->click();
    EXPECT_EQ(w.PushButton_18->text(), "Pause");
    ASSERT_TRUE(waitFor([&] { return w.FrameLabel->text().toInt() > held.toInt(); }, 10000));
    w.PushButton_17->click();
    ASSERT_TRUE(done(w, 5000));
    // A count below the limit shows that the run was cut short, and the empty error text that an
    // abort is no error.
    EXPECT_LT(w.FrameLabel->text().toInt(), 100000);
    EXPECT_EQ(takeErrorText(), "");
}

TEST_F(Runs, ClosingWhileRunningActsAsAbortAndWaitsForTheEnd) {
    configure({{"limit", "100000"}, {"grabname", "q%d.raw"}});
    ProgressWnd w;
    w.show();
    ASSERT_TRUE(waitFor([&] { return w.FrameLabel->text().toInt() >= 1; }, 10000));
    // While the engine runs, reject and close ask for an abort but must not hide the window; once
    // the run is done, the same reject closes it.
    w.reject();
    EXPECT_TRUE(w.isVisible());
    w.close();
    ASSERT_TRUE(done(w, 5000));
    EXPECT_TRUE(w.isVisible());
    w.reject();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(takeErrorText(), "");
}

} // namespace
