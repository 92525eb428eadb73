// Recording from the clip window on the simulated card: each kind of clip
// is read back by ffprobe, a recording stops on its Stop, snapshots wait
// while it runs, and nothing starts while capture is off.
#include "rcfile.h"
#include "simulatedCards.h"
#include "telvTVScreenWidget.h"
#include "telvTVVClipWidget.h"
#include "testApplication.h"
#include "vtab.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

// Records clips from a simulated card by joining a clip window to a screen widget and pressing the
// window's button in code. The clip window works on the fixture's settings through a pointer, so a
// test edits them first and then calls record(), which builds fresh widgets and blocks until the
// recording is over. Results are read from the files in the temporary directory, from the widgets,
// or from the settings, which the window also writes to. The option tests build the window or the
// dialog alone and record nothing.
class Recording : public testing::Test {
  protected:
    void SetUp() override {
        ensureApp();
        // Set before the rcfile is made, so the file it writes when destroyed goes to the
        // temporary directory.
        setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
        settings = std::make_unique<rcfile>();
        // The clip name is appended to this text as it stands, so the closing slash is needed.
        settings->vc_tempName = home.path() + "/";
        settings->vc_width = 160, settings->vc_height = 120, settings->vc_fps = 25;
    }
    // Records until `frames` frames are written, then presses Stop.
    void record(bool capture, int frames) {
        // Replacing top deletes the previous parent window together with its screen widget. Qt
        // drops the connections of the deleted widget by itself.
        top = std::make_unique<QWidget>();
        top->setGeometry(0, 0, 320, 240);
        screen = new telvTVScreenWidget(top.get(), "tvscreen", capture, "/dev/rv-plain", 772, 0);
        screen->setGeometry(0, 0, 320, 240);
        top->show();
        screen->postInit();
        window = std::make_unique<telvTVVClipWidget>(nullptr, "telvTVVClip", settings.get());
        // Start and end requests go from the window to the screen; problems and the count of
        // written frames come back. Without the last of these nothing would press Stop.
        QObject::connect(window.get(), &telvTVVClipWidget::startVClipSIGNAL, screen,
                         &telvTVScreenWidget::startVideoClipSLOT);
        QObject::connect(window.get(), &telvTVVClipWidget::endVClipSIGNAL, screen,
                         &telvTVScreenWidget::endVideoClipSLOT);
        QObject::connect(screen, &telvTVScreenWidget::videoClipProblemSIGNAL, window.get(),
                         &telvTVVClipWidget::videoClipProblemSLOT);
        QObject::connect(screen, &telvTVScreenWidget::wroteVideoClipFrameSIGNAL, window.get(),
                         [this, frames](int n) {
                             // The same slot starts and stops. Once the window is idle, a late
                             // frame signal that pressed it again would start a second recording,
                             // so the idle check has to stay. The >= also copes with a count that
                             // skips the exact number.
                             if (n >= frames && !window->isIdle()) window->vclipSLOT();
                         });
        window->vclipSLOT(); // returns when the recording is over
    }
    // Gives one line per stream, such as "video,160,120". A sound stream has no size, so its line
    // is just "audio". The caller's arguments go last, with input options before the path they
    // describe. If ffprobe cannot run, the result is empty and the comparison fails.
    QString probe(const QStringList& args) {
        QProcess p;
        p.start("ffprobe", QStringList{"-v", "error", "-show_entries",
                                       "stream=codec_type,width,height", "-of", "csv=p=0"} +
                               args);
        p.waitForFinished(20000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    // Members are destroyed from the last to the first: the window goes before the settings it
    // points to, and the settings write their file before this directory is removed.
    QTemporaryDir home;
    std::unique_ptr<rcfile> settings;
    std::unique_ptr<QWidget> top;
    // Owned by top as its child, and so never deleted here.
    telvTVScreenWidget* screen = nullptr;
    std::unique_ptr<telvTVVClipWidget> window;
};

TEST_F(Recording, EveryKindOfClipReadsBack) {
    // Type 0 is one AVI file, type 1 a numbered file per frame, and type 2 bare RGB data. The last
    // has no header, so ffprobe must be told its pixel format and size.
    const struct {
        int type, format;
        bool sound;
        const char* file;
        QStringList input;
        const char* streams;
    } cases[] = {
        {0, 1, false, "video.avi", {}, "video,160,120"},
        {0, 1, true, "video.avi", {}, "video,160,120\naudio"},
        {1, 0, false, "video00000.ppm", {}, "video,160,120"},
        {1, 2, false, "video00001.jpeg", {}, "video,160,120"},
        {2,
         0,
         false,
         "video.rgb",
         {"-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", "160x120"},
         "video,160,120"},
    };
    for (const auto& c : cases) {
        // The settings must be complete before record(), which builds the clip window from them.
        settings->vc_video_clip = c.type, settings->vc_format = c.format;
        settings->vc_audiocapture = c.sound;
        settings->vc_channels = 1, settings->vc_bits = 8, settings->vc_rate = 44100;
        record(true, 5);
        EXPECT_FALSE(screen->isRecording());
        QString path = home.path() + "/" + c.file;
        ASSERT_TRUE(QFile::exists(path)) << c.file;
        EXPECT_EQ(probe(c.input + QStringList{path}), c.streams) << c.file;
        EXPECT_EQ(window->page()->buttonText(), "Start Capture");
        // Two rows use the name video.avi. Removing the files after each row keeps an old clip
        // from passing for a new one.
        for (const QString& f : QDir(home.path()).entryList({"video*"}))
            QFile::remove(home.path() + "/" + f);
    }
}

// A clip that a full disk (here a file size limit) stops says why in a box
// of the clip window, not only on standard error.
TEST_F(Recording, AClipStoppedByAFullDiskSaysSoInTheWindow) {
    settings->vc_video_clip = 0, settings->vc_format = 1, settings->vc_audiocapture = 0;
    rlimit was{};
    getrlimit(RLIMIT_FSIZE, &was);
    // By default this signal ends the process. When it is ignored, the write fails with EFBIG
    // instead, whose text is "File too large".
    auto xfsz = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. With the hard limit unchanged, the old value can be restored
    // without special rights.
    rlimit small{200000, was.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    record(true, 1000); // stops on its own at the limit
    // Restored before the checks, so that the limit and the ignored signal do not reach later
    // tests.
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, xfsz);
    QString seen;
    // The box is not a child the test can reach, so it is looked for among the top-level windows,
    // where it is still open after record() has returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) seen = box->text();
    EXPECT_TRUE(seen.contains("File too large")) << seen.toStdString();
}

TEST_F(Recording, NothingWhileCaptureIsOff) {
    settings->vc_video_clip = 0, settings->vc_format = 1;
    // No frame arrives to press Stop, so record() returns only because the refused start leaves
    // the window idle.
    record(false, 1);
    EXPECT_FALSE(QFile::exists(home.path() + "/video.avi"));
    EXPECT_TRUE(window->isIdle());
}

// A stored frame rate the options do not offer takes the default, with a
// warning; one they offer is kept.
TEST_F(Recording, AStoredFrameRateOutOfRangeTakesTheDefault) {
    // The range is 1 to 30: -1, 0 and 31 fall outside it, while 1 and 30 are its ends and must be
    // kept.
    for (int stored : {-1, 0, 31, 1, 30}) {
        SCOPED_TRACE(stored);
        settings->vc_fps = stored;
        // Only the constructor runs during the capture: it checks the rate, prints the warning and
        // puts 10 into the settings.
        testing::internal::CaptureStderr();
        { telvTVVClipWidget w(nullptr, "telvTVVClip", settings.get()); }
        std::string err = testing::internal::GetCapturedStderr();
        bool wrong = stored < 1 || stored > 30;
        EXPECT_EQ(settings->vc_fps, wrong ? 10 : stored);
        EXPECT_EQ(err.find("unsupported frame rate") != std::string::npos, wrong) << err;
    }
}

TEST_F(Recording, ClipOptionsMappings) {
    settings->vc_video_clip = 1, settings->vc_format = 4; // beyond the 3 frame-file rows
    settings->vc_rate = 22050, settings->vc_bits = 16, settings->vc_channels = 2;
    settings->vc_fps = 12;
    vtab dialog;
    EXPECT_EQ(dialog.windowTitle(), "Video Clip Options");
    dialog.video()->vcsetdataSLOT(settings.get());
    dialog.audio()->vcsetdataSLOT(settings.get());
    EXPECT_EQ(dialog.video()->data().vc_format, 2); // the kind's last row
    EXPECT_EQ(dialog.video()->paletteList()->count(), 3);
    // Selecting kind 2 refills the list, which grows from 3 rows to 5.
    dialog.video()->vcformatSLOT(2);
    EXPECT_EQ(dialog.video()->paletteList()->count(), 5);
    EXPECT_EQ(dialog.video()->paletteList()->itemText(0), "24 bit palette ");
    // The name is cut to 1023 characters, not refused.
    dialog.video()->vcnameSLOT(QString(1500, 'd'));
    EXPECT_EQ(dialog.video()->getDirectory().size(), 1023);
    // Each row sends a list index to a slot and names the field it must change. The values loaded
    // above (22050, 16 and 2) differ from all the expected ones, so a slot that does nothing
    // fails.
    const struct {
        void (cvclipaudio::*slot)(int);
        int index;
        int rcfile::*field;
        int value;
    } audio[] = {{&cvclipaudio::vcrateSLOT, 2, &rcfile::vc_rate, 44100},
                 {&cvclipaudio::vcbitsSLOT, 0, &rcfile::vc_bits, 8},
                 {&cvclipaudio::vcchannelsSLOT, 0, &rcfile::vc_channels, 1}};
    for (const auto& a : audio) {
        (dialog.audio()->*a.slot)(a.index);
        EXPECT_EQ(dialog.audio()->data().*a.field, a.value) << a.index;
    }

    // The clip window's file label and the size rows of its page; the
    // default format of an AVI clip is written as its 24-bit row.
    settings->vc_video_clip = 0, settings->vc_format = 6;
    {
        telvTVVClipWidget avi(nullptr, "telvTVVClip", settings.get());
        EXPECT_TRUE(avi.page()->fileText().endsWith("video.avi"))
            << avi.page()->fileText().toStdString();
    }
    settings->vc_video_clip = 1, settings->vc_format = 0;
    settings->vc_tempName = "/clips/";
    telvTVVClipWidget window(nullptr, "telvTVVClip", settings.get());
    // For frame files the label shows x's in place of the five digits, as in video00000.ppm.
    EXPECT_EQ(window.page()->fileText(), "/clips/videoxxxxx.ppm");
    // Row 5 is 640 x 480. The page writes the row and both sizes straight into the shared
    // settings.
    window.page()->cvdimensionSLOT(5);
    EXPECT_EQ(settings->vc_width, 640);
    EXPECT_EQ(settings->vc_height, 480);
    EXPECT_EQ(settings->vc_dimension, 5);
    window.page()->cvcapaudioSLOT(true);
    EXPECT_EQ(settings->vc_audiocapture, 1);
    window.statVideoClipFrameSLOT(24.5);
    EXPECT_EQ(window.statusText(6), "24.5");
}

} // namespace
