// The main window on the simulated card and mixer inside an X session: the
// bars and "Hide All" with their sizes and check marks, full screen's items,
// the mute button against the menu, the volume keys' levels, the title of a
// detected audio mode, the dock's capture switch and the clipboard.
#include "coptions.h"
#include "ctab.h"
#include "mixer.h"
#include "ogeneral.h"
#include "omixdev.h"
#include "otab.h"
#include "parsecl.h"
#include "ravtelOptions.h"
#include "rcfile.h"
#include "simulatedCards.h"
#include "statusItems.h"
#include "telvTVMainWidget.h"
#include "telvTVScreenWidget.h"
#include "telvTVscan.h"
#include "testApplication.h"

#include <KToolBar>
#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds the main window on a simulated card and mixer with its files in a temporary directory.
// SetUp() prepares the settings but not the window, so a test can still change them before it
// calls make().
class MainWindow : public testing::Test {
  protected:
    void SetUp() override {
        ensureApp();
        ASSERT_TRUE(home.isValid());
        // No tvprep is found: the start-up warns and goes on.
        path = qgetenv("PATH");
        setenv("PATH", qPrintable(home.path()), 1);
        // Set before the rcfile is created, so that a configuration path looked up through this
        // variable lands in the temporary directory and not in the user's own.
        setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
        settings = std::make_unique<rcfile>();
        settings->dataDir = home.path();
        settings->bttvDeviceName = "/dev/rv-plain";
        // With 1 here startUp() would open the welcome box, and a modal box without answer()
        // around it would hold up the test.
        settings->og_first_time = 0;
        // Off by default, so that closing the window in TearDown() does not save programs. Tests
        // of saving at the end of a session switch it on.
        settings->autosave = 0;
        settings->fs_infooverlay = 0;
        mix = std::make_unique<mixer>("/dev/mixer", 255, true);
    }
    // Call it after the settings a test needs are in place. The window is shown and waited for
    // before startUp(), and spies created afterwards miss the signals of the start.
    void make() {
        window = std::make_unique<telvTVMainWidget>(&options, settings.get(), mix.get(), "main");
        // The mixer window's part: it stores what the main window asks for.
        QObject::connect(window.get(), &telvTVMainWidget::volMuteChangedSIGNAL,
                         [this](bool muted) { settings->unmuted = !muted; });
        window->show();
        waitFor([&] { return window->isVisible() && window->getScreen()->isVisible(); });
        window->startUp();
    }
    void TearDown() override {
        // The window goes first, while the settings, mixer and options it was given still exist.
        // The events left over are then handled before PATH is put back.
        window.reset();
        qApp->processEvents();
        setenv("PATH", path.constData(), 1);
    }
    // Runs the event loop until done() holds or the time is up. A condition that is true at once
    // returns without handling events. Several callers ignore the result and let the next check
    // report the state reached.
    template <class F> bool waitFor(F done, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            qApp->processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // The window's inner size once the window system has taken it.
    QSize settled(QSize want) {
        // The window system may apply a resize later, so the size is awaited. The actual size is
        // returned, and a failed check then shows what the window really got.
        waitFor([&] { return window->size() == want; });
        return window->size();
    }
    bool checked(telvTVMainWidget::item i) { return window->getItem(i).isChecked(); }
    // Runs `action`, answers the message box it opens with the button of
    // this text and returns the box's caption and text.
    template <class F> QString answer(const QString& button, F action) {
        // The action blocks inside the box's own event loop, so the timer has to be running
        // beforehand to press the button from within that loop. The string stays empty when no box
        // appears, and holds the last one when several do.
        QString seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Nothing modal yet, or a modal window of another kind: the next tick looks again.
            if (!box) return;
            seen = box->windowTitle() + "|" + box->text();
            // The text must match exactly, including the ampersand of the shortcut, as in
            // "&Cancel". Without a match the box stays open and the action does not return.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) b->click();
        });
        // Started before the action and stopped by the destructor when answer() returns, so no
        // later box is pressed by accident.
        poll.start(20);
        action();
        return seen;
    }

    QTemporaryDir home;
    QByteArray path;
    // Six letters and the terminating zero fill the seven bytes. The array is writable, as program
    // arguments are, unlike a string literal.
    char arg0[7] = "ravtel";
    char* argv[2] = {arg0, nullptr};
    // Reads argv while being initialised, so it has to stay below arg0 and argv.
    parsecl options{1, argv};
    std::unique_ptr<rcfile> settings;
    std::unique_ptr<mixer> mix;
    // Declared last and so destroyed first, should a test end without TearDown() having released
    // it.
    std::unique_ptr<telvTVMainWidget> window;
};

// A bar that goes takes its height off the window, and one that returns adds it again, so the
// picture keeps its size. With a status bar of 20 pixels, a 600x500 window becomes 600x480 and
// then 600x500 again.
TEST_F(MainWindow, BarsShrinkAndGrowTheWindowByTheirSize) {
    make();
    QSize start = window->size();
    // The heights are read while all three bars are visible and serve as the expected differences
    // from here on.
    int status = window->getStatusBar()->height();
    int tool = window->getToolBar()->height();
    int menu = window->menuBar()->height();
    // With a height of 0 the sizes before and after would be equal and the comparisons would prove
    // nothing.
    ASSERT_GT(status, 0);

    window->toggleStatusBarSLOT();
    EXPECT_EQ(settled(start - QSize(0, status)), start - QSize(0, status));
    EXPECT_TRUE(checked(telvTVMainWidget::itemHideStatusbar));
    window->toggleStatusBarSLOT();
    EXPECT_EQ(settled(start), start);
    EXPECT_FALSE(checked(telvTVMainWidget::itemHideStatusbar));

    window->toggleToolBarSLOT();
    EXPECT_EQ(settled(start - QSize(0, tool)), start - QSize(0, tool));
    EXPECT_TRUE(checked(telvTVMainWidget::itemHideToolbar));

    // Hide All with the tool bar already hidden takes the other two; leaving
    // it brings them back but not the tool bar.
    window->toggleTVonlySLOT();
    // Measured from the start size, so the tool bar hidden earlier counts here along with the two
    // that Hide All removes.
    QSize tvOnly = start - QSize(0, tool + status + menu);
    EXPECT_EQ(settled(tvOnly), tvOnly);
    EXPECT_TRUE(checked(telvTVMainWidget::itemHideAll));
    // The single bar items are locked during Hide All, so that the remembered state of the bars
    // cannot change underneath it.
    EXPECT_FALSE(window->getItem(telvTVMainWidget::itemHideToolbar).bar->isEnabled());
    window->toggleTVonlySLOT();
    EXPECT_EQ(settled(start - QSize(0, tool)), start - QSize(0, tool));
    EXPECT_TRUE(window->getToolBar()->isHidden());
    EXPECT_FALSE(window->getStatusBar()->isHidden());
    EXPECT_FALSE(window->menuBar()->isHidden());
    EXPECT_FALSE(checked(telvTVMainWidget::itemHideAll));

    // The tool bar is still hidden at this point, hence the sum of both heights.
    window->toggleMenuBarSLOT();
    EXPECT_EQ(settled(start - QSize(0, tool + menu)), start - QSize(0, tool + menu));
}

// Entering and leaving go through the same slot. Full screen hides the bars and the cursor and
// locks the items that would change size or bars, and leaving must restore all of it, down to the
// window size.
TEST_F(MainWindow, FullScreenLocksTheBarsAndGivesThemBack) {
    make();
    QSize start = window->size();
    window->fullScreenSLOT();
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_TRUE(window->menuBar()->isHidden());
    EXPECT_TRUE(checked(telvTVMainWidget::itemFullScreen));
    for (auto i : {telvTVMainWidget::itemSetSize, telvTVMainWidget::itemHideAll,
                   telvTVMainWidget::itemHideToolbar, telvTVMainWidget::itemHideStatusbar})
        EXPECT_FALSE(window->getItem(i).bar->isEnabled()) << i;
    EXPECT_FALSE(window->getScreen()->cursorShown());
    // Bars stay as they are while the picture fills the screen.
    window->toggleStatusBarSLOT();
    window->toggleTVonlySLOT();
    // Being hidden does not yet show that the two toggles were ignored. The proof comes after
    // leaving, when the status bar must be visible again and the window back at its start size.
    EXPECT_TRUE(window->getStatusBar()->isHidden());
    window->fullScreenSLOT();
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_FALSE(window->menuBar()->isHidden());
    EXPECT_FALSE(window->getStatusBar()->isHidden());
    EXPECT_FALSE(window->getToolBar()->isHidden());
    EXPECT_TRUE(window->getScreen()->cursorShown());
    for (auto i : {telvTVMainWidget::itemSetSize, telvTVMainWidget::itemHideAll})
        EXPECT_TRUE(window->getItem(i).bar->isEnabled()) << i;
    EXPECT_EQ(settled(start), start);
}

// The stored flag is the opposite of the button: checked means muted, which is unmuted == 0. The
// connection in make() writes the flag, so each step here runs through the window's signal and
// back.
TEST_F(MainWindow, MuteButtonAndMenuAlwaysAgree) {
    make();
    QSignalSpy cardMute(window.get(), &telvTVMainWidget::audioMuteToggledSIGNAL);
    QToolButton* button = window->toolButton(7);
    ASSERT_NE(button, nullptr);
    button->toggle(); // the user presses the button
    EXPECT_EQ(settings->unmuted, 0);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(checked(telvTVMainWidget::itemMute));
    // This slot takes no state and flips the current one, so it must also move the button without
    // that counting as a second press.
    window->volMuteChangedSLOT(); // then chooses the menu item
    EXPECT_EQ(settings->unmuted, 1);
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(checked(telvTVMainWidget::itemMute));
    // One signal per user action. Four would mean that the button and the menu item had set each
    // other off.
    EXPECT_EQ(cardMute.count(), 2);
    // The mixer window muted: the button follows without muting again, and
    // the next menu choice is not swallowed.
    settings->unmuted = 0;
    // True means muted here. The flag is already 0, as the mixer window would have left it, and
    // must still be 0 afterwards: moving the button must not be taken for a press that flips it.
    window->volMuteChangedExtSLOT(true);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(settings->unmuted, 0);
    settings->unmuted = 0;
    // The button is checked already, so the following call causes no toggle. Anything set up to
    // ignore an expected toggle must not linger and eat the menu choice after it.
    button->setChecked(true);
    window->volMuteChangedExtSLOT(true); // the button already agrees
    window->volMuteChangedSLOT();
    EXPECT_EQ(settings->unmuted, 1);
    EXPECT_FALSE(button->isChecked());
}

// Each key press moves both levels by 5 and limits them to 0 to 100. The signal carries the right
// level first.
TEST_F(MainWindow, VolumeKeysRightLevelFirstWithinRange) {
    make();
    QSignalSpy levels(window.get(), &telvTVMainWidget::volumeChangedSIGNAL);
    // Right goes from 98 to 103 and is cut to 100, while left goes from 40 to 45.
    settings->vol_right = 98, settings->vol_left = 40;
    window->volumeUpSLOT();
    // Right goes from 3 to -2 and is raised to 0. Left gives 35 because the settings still hold
    // 40: no mixer window is connected here to store the level sent before.
    settings->vol_right = 3;
    window->volumeDownSLOT();
    ASSERT_EQ(levels.count(), 2);
    EXPECT_EQ(levels[0], (QVariantList{100, 45}));
    EXPECT_EQ(levels[1], (QVariantList{0, 35}));
    settings->vol_left = 31, settings->vol_right = 40;
    // The field shows the mean of the stored levels and not the arguments: (31 + 40) / 2 is 35 in
    // whole numbers.
    window->volumeSLOT(0, 0);
    EXPECT_EQ(window->getStatusBar()->itemText(6), "35%");
}

TEST_F(MainWindow, TitleNamesProgramAndAudioMode) {
    make();
    // The list holds a single program, so the front one is also the current one whose name the
    // title shows.
    window->getChannels().items.front()->name = "ARD";
    // The two values show both forms of the title: 0x102 adds "(auto)" before the mode's name, 8
    // gives the name alone.
    window->audioModeChangedSLOT(0x102);
    EXPECT_EQ(window->windowTitle(), "Ravtel - ARD - (auto) stereo");
    window->audioModeChangedSLOT(8);
    EXPECT_EQ(window->windowTitle(), "Ravtel - ARD - lang2");
    window->audioMonoSLOT();
    // The audio items exclude each other, so choosing one has to clear the mark of the other.
    EXPECT_TRUE(checked(telvTVMainWidget::itemAudioMono));
    EXPECT_FALSE(checked(telvTVMainWidget::itemAudioStereo));
}

TEST_F(MainWindow, DockSwitchesCaptureOnlyWhileItIsOn) {
    make();
    // Created after make(), so capture signals sent during the start do not count.
    QSignalSpy capture(window.get(), &telvTVMainWidget::captureToggleSIGNAL);
    window->dockSLOT(false);
    window->dockSLOT(true);
    ASSERT_EQ(capture.count(), 2);
    EXPECT_EQ(capture[0][0].toInt(), 0);
    EXPECT_EQ(capture[1][0].toInt(), 1);
    // From here on capture is off by the user's choice, and the dock must not interfere with it.
    window->captureToggleSLOT();
    EXPECT_FALSE(checked(telvTVMainWidget::itemCapture));
    // Drops whatever the toggle itself sent, so that the count below belongs to the dock alone.
    capture.clear();
    window->dockSLOT(false);
    EXPECT_EQ(capture.count(), 0);
}

// Deleting also fills the clipboard, and pasting inserts a copy before the current program and
// makes it current. The clipboard survives a paste, so it can be used twice.
TEST_F(MainWindow, CutAndPasteThroughTheClipboard) {
    make();
    channelList& list = window->getChannels();
    ASSERT_EQ(list.size(), 1); // the file is missing: one program from the settings
    list.items.front()->name = "only";
    window->deleteChannelSLOT();
    // The list does not become empty: a placeholder named "<no name>" takes the place of the last
    // program deleted.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.items.front()->name, "<no name>");
    EXPECT_EQ(list.items.front()->channelName, "??");
    window->pasteChannelSLOT();
    window->pasteChannelSLOT();
    // The first paste gives "only", "<no name>" and the second puts another "only" in front, with
    // current at 0 throughout.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.items[0]->name, "only");
    EXPECT_EQ(list.items[1]->name, "only");
    EXPECT_EQ(list.items[2]->name, "<no name>");
    EXPECT_EQ(list.current, 0);
}

TEST_F(MainWindow, ChannelSetupAppliesOnOk) {
    make();
    channelList& list = window->getChannels();
    list.items.front()->name = "first";
    list.items.front()->channelName = "E2"; // the table's name of its 772
    QSignalSpy announced(window.get(), &telvTVMainWidget::newChannelListSIGNAL);
    QSignalSpy tuned(window.get(), &telvTVMainWidget::channelChangedSIGNAL);
    window->editChannelSLOT();
    EXPECT_EQ(window->channelSetup()->windowTitle(), "Ravtel - Edit program <first>");
    window->channelSetup()->options()->slider(0)->setValue(40); // brightness
    // Moving the slider and opening the dialog may have sent signals of their own. Cleared, the
    // spies count just what OK causes.
    announced.clear(), tuned.clear();
    window->applyTabSLOT();
    // A changed brightness tunes the program again but does not announce a new list, since the
    // program box would show the same names.
    EXPECT_EQ(announced.count(), 0); // the names stayed
    EXPECT_EQ(tuned.count(), 1);
    EXPECT_EQ(list.items.front()->brightness, 40);
    EXPECT_TRUE(window->listWasChanged());

    window->addChannelSLOT();
    EXPECT_EQ(window->channelSetup()->windowTitle(), "Ravtel - Add a new program");
    window->applyTabSLOT();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.current, 0); // before the program that was current
    EXPECT_EQ(list.items[1]->name, "first");
    // Counted since the clearing above, so this one announcement belongs to the added program.
    EXPECT_EQ(announced.count(), 1);
    window->channelSetup()->hide();
}

// The cases build on each other, and the scan finds three programs each time: New replaces the
// first entry with 3, Append makes 3 + 3 = 6, and Cancel leaves the 6.
TEST_F(MainWindow, ScanResultTakenNewAppendedOrDropped) {
    // The card and country are chosen before make(), which creates the window on them.
    settings->bttvDeviceName = "/dev/rv-stations";
    settings->country_id = 5; // pal-europe, where the card's stations are
    make();
    const struct {
        const char* button;
        int programs;
    } cases[] = {{"&New", 3}, {"&Append", 6}, {"&Cancel", 6}};
    for (const auto& c : cases) {
        window->scanChannelsSLOT();
        telvTVscan* scan = window->getScanner();
        ASSERT_NE(scan, nullptr);
        // Turns null when the scanner is destroyed, whereas the plain pointer would be left
        // dangling.
        QPointer<telvTVscan> gone(scan);
        scan->setStepInterval(1);
        scan->scanbuttonSLOT();
        // A whole scan takes longer than the usual wait, so it gets 20 seconds instead of 5.
        waitFor([&] { return !scan->scanning(); }, 20000);
        answer(c.button, [&] { scan->okbuttonSLOT(); });
        EXPECT_EQ(window->getChannels().size(), c.programs) << c.button;
        EXPECT_EQ(window->getChannels().items.front()->name.left(5), "prog_") << c.button;
        waitFor([&] {
            // processEvents() alone does not carry out a deleteLater() requested at this loop
            // level, so the deferred deletions are sent explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return gone.isNull();
        });
        EXPECT_TRUE(gone.isNull()) << c.button; // the scanner and what it found went
    }
    EXPECT_TRUE(window->listWasChanged());
}

// The dialog edits a copy: the settings change on OK and not before. The volume is the exception,
// as the card follows the slider, so Cancel has to put the stored levels back on the card.
TEST_F(MainWindow, OptionsReachTheSettingsOnlyOnOk) {
    make();
    QSignalSpy levels(window.get(), &telvTVMainWidget::volumeChangedSIGNAL);
    window->setupSLOT();
    otab* dialog = window->optionsDialog();
    ASSERT_TRUE(dialog->isVisible());
    dialog->general()->autosaveSLOT(true);
    dialog->mixerPage()->testSlider()->setValue(90); // the card follows at once
    EXPECT_EQ(mix->volume(VOL_LEFT), 90);
    // Still 0, although the dialog's own switch was turned on above.
    EXPECT_EQ(settings->autosave, 0);
    window->cancelMtabSLOT();
    EXPECT_EQ(mix->volume(VOL_LEFT), settings->vol_left);
    EXPECT_EQ(mix->volume(VOL_RIGHT), settings->vol_right);
    window->defaultMtabSLOT(); // the edits since the opening are gone
    // Applies the defaults just loaded. Autosave being 0 afterwards shows that the earlier edit
    // did not survive the Cancel.
    window->applyMtabSLOT();
    EXPECT_EQ(settings->autosave, 0);
    EXPECT_EQ(settings->fs_switch_res, 1);
    dialog->general()->autosaveSLOT(true);
    window->applyMtabSLOT();
    EXPECT_EQ(settings->autosave, 1);
    // One signal for each of the two OKs. Neither the slider nor Cancel sends the levels this way,
    // as they do not count here.
    ASSERT_EQ(levels.count(), 2);
    EXPECT_EQ(levels[1], (QVariantList{settings->vol_right, settings->vol_left}));
    dialog->hide();
}

TEST_F(MainWindow, SizeMenuAndAspectRatioSizeThePicture) {
    make();
    window->sizemenuSLOT(2);
    waitFor([&] { return window->getScreen()->size() == QSize(320, 240); });
    EXPECT_EQ(window->getScreen()->size(), QSize(320, 240));
    // The width stays at 320 and the height becomes 320 * 9 / 16 = 180.
    settings->aspect_ratio = 1, settings->fixar = 2; // 16:9 keeping the width
    window->adjustAspectRatioSLOT();
    waitFor([&] { return window->getScreen()->size() == QSize(320, 180); });
    EXPECT_EQ(window->getScreen()->size(), QSize(320, 180));
    // Field 8 is the size field, and it must show the adjusted picture and not the size chosen
    // from the menu.
    EXPECT_EQ(window->getStatusBar()->itemText(8), "320x180");
}

TEST_F(MainWindow, ProgramBoxPlacedBesideTheWindowOnlyWhenAsked) {
    make();
    // The signal carries a pointer that may be null, so the point is copied at once and a null is
    // recorded as (-1, -1).
    std::vector<QPoint> got;
    QObject::connect(window.get(), &telvTVMainWidget::toggleChannelBoxSIGNAL,
                     [&](QPoint* at) { got.push_back(at ? *at : QPoint(-1, -1)); });
    settings->autoplaceChannelBox = 1, settings->posOfChannelBox = 3;
    window->toggleChannelBoxSLOT();
    // Placement is still switched on, but this choice of position gives no point, so the box is
    // toggled without being moved.
    settings->posOfChannelBox = 2;
    window->toggleChannelBoxSLOT();
    // The frame includes the window's decoration. Position 3 lies 6 pixels to its right at the
    // same top: a frame at (100, 50) that is 400 wide gives (506, 50).
    QRect f = window->frameGeometry();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], QPoint(f.x() + f.width() + 6, f.y()));
    EXPECT_EQ(got[1], QPoint(-1, -1));
}

TEST_F(MainWindow, SavingProgramsSaysWhetherItWorked) {
    make();
    EXPECT_EQ(answer("OK", [&] { window->saveChannelsSLOT(); }),
              "Ravtel 0.7.4|Programs saved to file default.ch");
    EXPECT_TRUE(QFile::exists(home.path() + "/default.ch"));
    // A directory where the file should go cannot be replaced.
    settings->channelListName = "taken.ch";
    // The directory is asserted, because without it the save would succeed and the failure text
    // would not be tested.
    ASSERT_TRUE(QDir(home.path()).mkdir("taken.ch"));
    EXPECT_EQ(answer("OK", [&] { window->saveChannelsSLOT(); }),
              "Ravtel 0.7.4|Programs could not be saved to file taken.ch");
    EXPECT_EQ(answer("OK", [&] { window->saveRCSLOT(); }), "Ravtel 0.7.4|Options saved!");
}

// A programs file of a format the viewer cannot read keeps its bytes
// through every save: the menu's, and the end of a session with autosave.
TEST_F(MainWindow, AFileOfAnUnsupportedFormatIsNeverOverwritten) {
    // Covers a value just past the usual range, a negative one and a large one. Each round writes
    // the file anew and builds a fresh window on it.
    for (const char* version : {"4", "-1", "99"}) {
        SCOPED_TRACE(version);
        QByteArray future = QByteArray("### ") + version + "\n# programs\n#\n";
        // Three complete records, so the file holds programs whose loss would matter and not just
        // a header.
        for (const char* name : {"ARD", "ZDF", "arte"})
            future += QByteArray("*\nChnl: ") + name + "\nFrq: 2804 E5\nCBHC: 1 2 3 4\nNIS: 0 0\n";
        QString file = home.path() + "/default.ch";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(future);
        // Closed before the window is made, so that the bytes have left the buffer when the window
        // reads the file.
        f.close();
        settings->autosave = 1;
        // Capturing starts before make(), because loading the list is what reports the unsupported
        // format.
        testing::internal::CaptureStderr();
        make();
        EXPECT_EQ(answer("OK", [&] { window->saveChannelsSLOT(); }),
                  "Ravtel 0.7.4|Programs could not be saved to file default.ch");
        // Destroying the window ends the session and, with autosave on, tries the second save. It
        // happens before the captured text is fetched, so its messages are included.
        window.reset();
        qApp->processEvents();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Unsupported channel file format"), std::string::npos) << err;
        EXPECT_NE(err.find("not overwritten"), std::string::npos) << err;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), future);
        f.close();
    }
}

TEST_F(MainWindow, FirstStartOffersTheScanOnce) {
    settings->og_first_time = 1;
    QString seen;
    // Built by hand and not with make(), whose startUp() would open the welcome box with nothing
    // there to answer it.
    window = std::make_unique<telvTVMainWidget>(&options, settings.get(), mix.get(), "main");
    window->show();
    seen = answer("&Cancel", [&] { window->startUp(); });
    EXPECT_EQ(seen, "Ravtel|Welcome to ravtel!\nThis is the first time that you run ravtel.\nDo "
                    "you want to scan all channels known by\nyour tuner for valid programs?");
    // The flag is cleared even though the offer was declined, so the question does not return at
    // the next start.
    EXPECT_EQ(settings->og_first_time, 0);
}

TEST_F(MainWindow, CloseAsksAboutUnsavedCutsWithoutAutosave) {
    make();
    QString file = home.path() + "/default.ch";
    // Copy and paste add a second program, which marks the list as changed. With autosave off,
    // closing then has to ask.
    window->copyChannelSLOT();
    window->pasteChannelSLOT();
    EXPECT_EQ(answer("&Cancel", [&] { window->closeRequestSLOT(); }),
              "Ravtel|Some program settings where changed.\nDo you want to save them?");
    // Cancel means neither saving nor closing, so the window is still there for the second
    // request.
    EXPECT_FALSE(QFile::exists(file));
    answer("&Save", [&] { window->closeRequestSLOT(); });
    EXPECT_TRUE(QFile::exists(file));
    // Saving quit, and a quit application runs no further event loops (the
    // later message boxes would close at once) until exec begins again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // The timer of 0 ms fires as soon as the loop runs, so this returns at once. Its purpose is to
    // clear the quit state for the tests that follow.
    qApp->exec();
}

} // namespace
