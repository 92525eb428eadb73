// The main window's slots for the picture, the sound mode and the window
// size: tuning as seen from the window, capture, full screen, sizes and the
// aspect ratio, snapshots and the tool bar.
#include "aspectRatio.h"
#include "fullSize.h"
#include "rcfile.h"
#include "statusItems.h"
#include "telvTVMainWidget.h"
#include "telvTVScreenWidget.h"
#include "xserver.h"

#include <KLocalizedString>
#include <KToolBar>
#include <QCursor>
#include <QLCDNumber>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>

namespace {

// One sound mode: the number the screen uses, the word for the window title and the menu entry to
// mark.
struct audioMode {
    int value;
    const char* name;
    telvTVMainWidget::item menuItem;
};
// The title and the menu marks both come from this table, so a new mode needs a row here besides
// its own slot. The values stay below 0x100, the bit that audioModeChangedSLOT uses as a flag.
const audioMode audioModes[] = {
    {0, "auto", telvTVMainWidget::itemAudioAuto},     {1, "mono", telvTVMainWidget::itemAudioMono},
    {2, "stereo", telvTVMainWidget::itemAudioStereo}, {4, "lang1", telvTVMainWidget::itemAudioL1},
    {8, "lang2", telvTVMainWidget::itemAudioL2},
};

// The size menu's number is the row index. The snapshot options page offers the same sizes from a
// table of its own, so a change here does not reach it.
const int sizeRows[][2] = {{160, 120}, {192, 144}, {320, 240}, {384, 288},
                           {400, 300}, {640, 480}, {768, 576}};

} // namespace

// Without a current channel, or with a mode missing from the table, that part of the title stays
// empty. A channel named Ch5 with the plain separator and mode 2 gives "Ravtel - Ch5 - stereo".
void telvTVMainWidget::setTitle(const QString& separator, int mode) {
    const char* name = "";
    for (const audioMode& m : audioModes)
        if (m.value == mode) name = m.name;
    channel* c = channels.currentItem();
    setWindowTitle("Ravtel - " + (c ? c->name : QString()) + separator + name);
}

void telvTVMainWidget::channelChangedSLOT() {
    channel* c = channels.currentItem();
    if (!c) return;
    setTitle(" - ", screen->getAudioMode());
    lcd->display(channels.current);
    screen->changeChannelValuesSLOT(c, channels.current);
}

void telvTVMainWidget::audioModeChangedSLOT(int mode) {
    // Bit 0x100 selects the (auto) separator and is removed before the name is looked up: 0x102 is
    // shown as "(auto) stereo".
    if (mode & 0x100)
        setTitle(" - (auto) ", mode & ~0x100);
    else
        setTitle(" - ", mode);
}

// Asks the screen instead of relying on the item picked, so the mark shows the mode the screen
// reports once the signal has been emitted.
void telvTVMainWidget::checkAudioItem() {
    for (const audioMode& m : audioModes)
        items[m.menuItem].setChecked(m.value == screen->getAudioMode());
}

void telvTVMainWidget::audioAutoSLOT() {
    emit audioModeChangedSIGNAL(0);
    checkAudioItem();
}
void telvTVMainWidget::audioMonoSLOT() {
    emit audioModeChangedSIGNAL(1);
    checkAudioItem();
}
void telvTVMainWidget::audioStereoSLOT() {
    emit audioModeChangedSIGNAL(2);
    checkAudioItem();
}
void telvTVMainWidget::audioL1SLOT() {
    emit audioModeChangedSIGNAL(4);
    checkAudioItem();
}
void telvTVMainWidget::audioL2SLOT() {
    emit audioModeChangedSIGNAL(8);
    checkAudioItem();
}

void telvTVMainWidget::keyPressedSLOT(int key) {
    qWarning("%s", qPrintable(i18n("main: key pressed in tv screen, key: %1", key)));
}

void telvTVMainWidget::captureToggleSLOT() {
    capture = !capture;
    items[itemCapture].setChecked(capture != 0);
    emit captureToggleSIGNAL(capture);
}

void telvTVMainWidget::mousecursorToggleSLOT() {
    screen->toggleMouseCursorSLOT();
    // The entry says hidden while the screen says shown, hence the negation; it is read after the
    // toggle to get the new state.
    items[itemHideMouse].setChecked(!screen->cursorShown());
}

void telvTVMainWidget::toggleChannelBoxSLOT() {
    if (settings->autoplaceChannelBox && settings->posOfChannelBox == 3) {
        QRect f = frameGeometry();
        // QRect::right() is the last column inside the frame, so 1 reaches the first one outside
        // and 6 leaves a gap: a frame at x 100, 400 wide, gives 506. The signal carries a pointer
        // to this local point, so a receiver must not keep it.
        QPoint at(f.right() + 1 + 6, f.top());
        emit toggleChannelBoxSIGNAL(&at);
        return;
    }
    emit toggleChannelBoxSIGNAL(nullptr);
}

void telvTVMainWidget::toggleMixerBoxSLOT() {
    emit toggleMixerBoxSIGNAL();
}

void telvTVMainWidget::videoClipSLOT() {
    emit toggleVClipSIGNAL();
}

void telvTVMainWidget::screenShotSLOT() {
    // Kept in a local variable because the screen is given a pointer into it.
    QByteArray prefix = (settings->ss_prefix + "image").toLocal8Bit();
    screen->snapShotSLOT(prefix.constData(), settings->ss_fixed, settings->ss_width,
                         settings->ss_height, settings->ss_format, settings->ss_quality);
    status->changeItem(QString::number(screen->snapshotCounter() + 1), 4);
}

// In overlay mode nothing is recorded.
void telvTVMainWidget::startVClipSLOT(MOVIE_PARAMS* params) {
    if (capture) screen->startVideoClipSLOT(params);
}

void telvTVMainWidget::endVClipSLOT() {
    if (capture) screen->endVideoClipSLOT();
}

void telvTVMainWidget::buttonsSLOT(int id) {
    if (!screen) return;
    switch (id) {
    case 0:
        channelUpSLOT();
        break;
    case 1:
        channelDownSLOT();
        break;
    case 2:
        captureToggleSLOT();
        break;
    case 3:
        screenShotSLOT();
        break;
    case 4:
        adjustAspectRatioSLOT();
        break;
    case 5:
        fullScreenSLOT();
        break;
    case 6:
        volumeUpSLOT();
        break;
    case 7:
        volMuteChangedSLOT();
        break;
    case 8:
        volumeDownSLOT();
        break;
    case 9:
        toggleChannelBoxSLOT();
        break;
    case 10:
        closeRequestSLOT();
        break;
    default:
        // qFatal ends the program, so a button with a new id needs its case here first.
        qFatal("main: hardcore error 00004");
    }
}

// The height goes in as a function, so fullSize gets the value of the moment it asks, not one
// fixed before a resize.
void telvTVMainWidget::fullSizeSLOT(int w, int h) {
    fullSize(
        w, h, extraWidth(), extraHeight(), [this](int ww, int hh) { resizeInner(ww, hh); },
        [this] { return screen->height(); });
}

void telvTVMainWidget::sizemenuSLOT(int n) {
    if (n < 0 || n >= static_cast<int>(std::size(sizeRows))) return;
    fullSizeSLOT(sizeRows[n][0], sizeRows[n][1]);
}

void telvTVMainWidget::adjustAspectRatioSLOT() {
    if (!isVisible() || !screen) return;
    std::optional<QSize> fix =
        aspectRatioFix(settings->aspect_ratio, settings->fixar, screen->size());
    if (!fix) return;
    // resizeInner is given the picture plus the extra space around it: a fix of 640x480 with
    // extras of 0 and 50 asks for 640x530.
    resizeInner(extraWidth() + fix->width(), extraHeight() + fix->height());
}

// Serves both directions: the fullScreen flag decides, and the way in returns early. What the way
// in hides, disables or switches has its counterpart on the way out.
void telvTVMainWidget::fullScreenSLOT() {
    // Read before a mode switch, so the placing and centring below work with the desktop size from
    // before it.
    const int desktopW = xs->desktopWidth(), desktopH = xs->desktopHeight();
    if (!fullScreen) {
        fullScreen = true;
        QRect frame = frameGeometry(), client = geometry();
        // The way back asks for the inside at the frame's corner, which the
        // window manager takes as the frame's place (as the way in above
        // does): a move() there added the frame once more, and every round
        // trip moved the window by its frame.
        normalGeometry = QRect(frame.topLeft(), client.size());
        toolBar_->hide();
        menuBar()->hide();
        status->hide();
        screen->showOSDEnableSLOT(settings->fs_infooverlay ? 2 : 0);
        int count = static_cast<int>(modeLines.size());
        // A size that no mode has leaves i at count, and entry 0 is the mode the way back selects,
        // so neither leads to a switch. With three modes and the wanted size at index 2, mode 2 is
        // set now and mode 0 on leaving.
        if (modes.usable) {
            int i = 0;
            while (i < count && !(modeLines[static_cast<size_t>(i)].width == settings->fs_x &&
                                  modeLines[static_cast<size_t>(i)].height == settings->fs_y))
                ++i;
            modeSwitched = false;
            if (settings->fs_switch_res && i != 0 && i != count) {
                xs->switchVidMode(i);
                modeSwitched = true;
            }
        }
        if (settings->fs_upper_left) {
            move(0, 0);
            resize(screen->maxOverlayWidth(), screen->maxOverlayHeight());
        } else {
            // Shifts the frame off the desktop by its own thickness so that the inside starts at
            // 0, 0: a frame at 100, 100 with its inside at 104, 124 moves to -4, -24.
            move(frame.x() - client.x(), frame.y() - client.y());
            resize(desktopW, desktopH);
        }
        // Centres an area of the overlay's largest size: a 1024x768 desktop and a 768x576 limit
        // put the view at 128, 96.
        if (modes.usable && modeSwitched)
            xs->setViewPort((desktopW - screen->maxOverlayWidth()) / 2,
                            (desktopH - screen->maxOverlayHeight()) / 2);
        QCursor::setPos(desktopW / 2, desktopH / 2);
        // The screen offers only a toggle, so a cursor already hidden through the menu must be
        // skipped or it would reappear. The menu mark is left unchanged, and the way out makes the
        // same test.
        if (!items[itemHideMouse].isChecked()) screen->toggleMouseCursorSLOT();
        items[itemFullScreen].setChecked(true);
        for (item i : {itemSetSize, itemHideAll, itemHideToolbar, itemHideStatusbar})
            items[i].setEnabled(false);
        return;
    }
    fullScreen = false;
    if (modes.usable && settings->fs_switch_res && modeSwitched) {
        xs->switchVidMode(0);
        modeSwitched = false;
    }
    screen->showOSDEnableSLOT(0);
    for (item i : {itemHideAll, itemHideToolbar, itemHideStatusbar})
        items[i].setEnabled(true);
    // Hide all outranks the two single entries: while it is checked, the menu bar, tool bar and
    // status bar stay hidden.
    if (!items[itemHideAll].isChecked()) {
        menuBar()->show();
        if (!items[itemHideToolbar].isChecked()) toolBar_->show();
        if (!items[itemHideStatusbar].isChecked()) status->show();
    }
    setGeometry(normalGeometry);
    if (!items[itemHideMouse].isChecked()) screen->toggleMouseCursorSLOT();
    items[itemFullScreen].setChecked(false);
    items[itemSetSize].setEnabled(true);
}
