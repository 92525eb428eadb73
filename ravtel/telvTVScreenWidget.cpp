// The TV screen widget: overlay placement and clips over the X stacking
// order, the refresh window, the PseudoColor map, the on-screen display,
// the screen saver and the cursor.
#include "telvTVScreenWidget.h"

#include "channel.h"
#include "snapshot.h"
#include "v4l1if.h"
#include "videoClip.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QX11Info>
// Xlib's macros last, after every Qt header.
#include "chooseVisual.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/dpms.h>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Apart from 0 the modes are single bits, so one int can carry several of them. A new row needs a
// bit of its own or the combined names become ambiguous.
struct audioModeRow {
    int mode;
    const char* name;
};
const audioModeRow audioModes[] = {
    {0, "auto"}, {1, "mono"}, {2, "stereo"}, {4, "lang1"}, {8, "lang2"}};

// Windows vanish between listing and querying them; nothing of that is
// worth a word.
int ignoreErrors(Display*, XErrorEvent*) {
    // Xlib ignores the returned value. The handler holds for the whole process, so from the
    // constructor to the destructor it also receives the errors of other Xlib calls in the
    // program.
    return 0;
}

// One axis of the overlay: the widget's extent, centred when the card
// cannot show all of it, in multiples of 4.
void fitAxis(int size, int max, int current, int& offset, int& out, bool& changed, bool& shrank) {
    // With size 1000 and max 768 the offset is 116 and the extent 768. With size 803 under the
    // same kind of limit of 1024 the extent is 800 and offset keeps the caller's value, which
    // therefore must be set beforehand.
    if (size > max) {
        offset = (size - max) / 2;
        out = max & ~3;
    } else {
        out = size & ~3;
    }
    // Both flags are only ever set here, never cleared. That lets the caller run the two axes one
    // after the other and learn whether either of them changed.
    if (out != current) changed = true;
    if (out < current) shrank = true;
}

void styleOSD(QWidget* w) {
    // The bypass hint keeps the window manager from framing or placing these windows, so the
    // screen coordinates set in showOSDSLOT hold as given.
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                      Qt::WindowStaysOnTopHint);
    QFont f("ledfixed", 12, QFont::Normal);
    w->setFont(f);
    QPalette p;
    for (auto role : {QPalette::WindowText, QPalette::Light, QPalette::Dark, QPalette::Mid,
                      QPalette::Text, QPalette::Base})
        p.setColor(role, Qt::white);
    p.setColor(QPalette::Window, Qt::black);
    w->setPalette(p);
}

} // namespace

telvTVScreenWidget::telvTVScreenWidget(QWidget* parent, const char* name, bool captureOn,
                                       const char* path, int freq, int in)
    : QWidget(parent), parentWidget_(parent), dpy(QX11Info::display()), devicePath(path),
      frequency(freq), input(in), capture(captureOn) {
    setObjectName(name);
    setAttribute(Qt::WA_NativeWindow);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    setMinimumSize(10, 10);
    setMaximumSize(32000, 32000);
    title = QPixmap(QStringLiteral(":/ravtel/ravtel_title.xpm"));

    // Created without a parent because it is a window of its own above the picture. No parent will
    // delete it, so the destructor does, and the same goes for the bar.
    label = new QLabel(nullptr);
    label->setObjectName("label");
    styleOSD(label);
    bar = new QProgressBar(nullptr);
    bar->setObjectName("bar");
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    styleOSD(bar);

    connect(&osdTimer, &QTimer::timeout, this, &telvTVScreenWidget::unShowOSDSLOT);
    connect(&refreshTimer, &QTimer::timeout, this, &telvTVScreenWidget::refreshTVActionSLOT);
    connect(&muteTimer, &QTimer::timeout, this, &telvTVScreenWidget::setMuteStateAfterFChangeSLOT);
    connect(&audioTimer, &QTimer::timeout, this, &telvTVScreenWidget::autoDetectAudioModeSLOT);

    xs = makeXserver(dpy);
    // Must exist before initialise(), which asks it for the volume capability and the largest
    // picture size. Capture stays off until postInit() knows where the window is.
    device = std::make_unique<v4l1if>(devicePath, *xs);
    device->setCapture(false);

    // Xlib hands back the handler in force so far. It is kept as a plain function pointer and cast
    // back to its real type in the destructor, which puts it in place again.
    previousHandler = reinterpret_cast<void (*)()>(XSetErrorHandler(ignoreErrors));
    initialise();
    // The widget filters its own events, so the root window events posted to it pass eventFilter()
    // before any normal handling.
    installEventFilter(this);
    initialised = true;
}

telvTVScreenWidget::~telvTVScreenWidget() {
    if (initialised) {
        if (visible) {
            capture = false;
            device->setCapture(false);
        }
        // If the screen saver is switched off at this point, one more toggle restores the saved
        // settings; otherwise they would outlive the program.
        if (!saverOn) toggleScreenSaverSLOT();
        XSetErrorHandler(reinterpret_cast<XErrorHandler>(previousHandler));
        if (pseudoColor) XFreeColormap(dpy, colormap);
        XSelectInput(dpy, DefaultRootWindow(dpy), rootMaskBefore);
        XFlush(dpy);
    }
    delete label;
    delete bar;
}

void telvTVScreenWidget::initialise() {
    Visual* visual = nullptr;
    int cls = -1;
    chooseVisual(dpy, nullptr, &visual, &cls);
    Window root = DefaultRootWindow(dpy);
    // Only a PseudoColor visual needs a private palette. AllocAll makes its cells writable, which
    // XStoreColors depends on.
    if (cls == PseudoColor) {
        colormap = XCreateColormap(dpy, root, visual, AllocAll);
        XColor colors[256];
        for (int i = 0; i < 256; ++i) {
            colors[i] = XColor{};
            colors[i].pixel = static_cast<unsigned long>(i);
            colors[i].flags = DoRed | DoGreen | DoBlue;
            // These 225 cells form a cube of 9 green, 5 red and 5 blue levels. For i = 77, k is
            // 61, giving red level 2, green level 2 and blue level 1, stored as 32767, 16383 and
            // 16383. Cell 16 is black and cell 240 white; the cells outside the range stay black.
            if (i >= 16 && i <= 240) {
                int k = i - 16;
                colors[i].red = static_cast<unsigned short>((k % 25) / 5 * 65535 / 4);
                colors[i].green = static_cast<unsigned short>(k / 25 * 65535 / 8);
                colors[i].blue = static_cast<unsigned short>(k % 5 * 65535 / 4);
            }
        }
        XStoreColors(dpy, colormap, colors, 256);
        XSetWindowColormap(dpy, parentWidget_->winId(), colormap);
        pseudoColor = true;
    }
    // Qt keeps its own selections on both windows; ours are added to them.
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, winId(), &a);
    XSelectInput(dpy, winId(), a.your_event_mask | 0x2BE03F);
    XGetWindowAttributes(dpy, root, &a);
    // XSelectInput replaces this client's whole mask, so the old one is kept for the destructor to
    // put back.
    rootMaskBefore = a.your_event_mask;
    XSelectInput(dpy, root, a.your_event_mask | 0xB0000);
    XFlush(dpy);

    volumeControl = device->capAudioVolume();
    // refreshEcho starts out true so that the first visibility change is swallowed in x11Event(),
    // until postInit() or a real stacking change clears it.
    needsUpdate = visible = smartRefresh = refreshEcho = true;
    shrank = false;
    refreshMs = 200;
    osdMs = 3000;
    muteDelay = 100;
    saverOn = cursorOn = true;
    userMute = false;
    snapshots = 0;
    clipCount = prevClipCount = 0;
    readMaxSize();
}

void telvTVScreenWidget::readMaxSize() {
    int minw, minh;
    device->getCapAMinMax(&minw, &minh, &maxW, &maxH);
}

// The overlay is placed once the top-level window is mapped where the
// window manager put it: placed before, it painted the picture where the
// window was asked for, over other programs' windows, and stayed there.
bool telvTVScreenWidget::topLevelMapped() {
    XWindowAttributes a{};
    // IsViewable also requires every ancestor to be mapped, so a window whose frame is not up yet
    // still counts as unmapped. A failed query gives false, and postInit() tries again.
    return XGetWindowAttributes(dpy, window()->winId(), &a) && a.map_state == IsViewable;
}

void telvTVScreenWidget::postInit() {
    if (!topLevelMapped()) {
        // The main window's map event comes sooner; a window of another
        // kind is looked at again.
        initPending = true;
        // Shellx11EventSLOT may run postInit() before the timer fires, hence the test of
        // initPending inside. Passing this as context drops the call if the widget is destroyed
        // first.
        QTimer::singleShot(20, this, [this] {
            if (initPending) postInit();
        });
        return;
    }
    initPending = false;
    // Has to be set before placeOverlay(), which returns at once while it is false.
    overlayPlaced = true;
    if (capture) placeOverlay(false);
    device->setCapture(capture);
    refreshEcho = false;
}

void telvTVScreenWidget::changeCaptureSLOT(int on) {
    // A request that arrives while the window is hidden is dropped, and capture keeps its former
    // value.
    if (!visible) return;
    capture = on;
    if (on) placeOverlay(false);
    // Before the first placement the wish is only remembered in capture; postInit() passes it on
    // to the device later.
    device->setCapture(capture && overlayPlaced);
    update();
}

void telvTVScreenWidget::changeFrequencySLOT(int f) {
    // A negative frequency (a damaged programs file, say) is no station;
    // the card got it as it was.
    if (f < 0) {
        qWarning("screen: frequency %d out of range, not tuned", f);
        return;
    }
    if (f == frequency) return;
    frequency = f;
    device->setFreq(static_cast<unsigned long>(f));
}

void telvTVScreenWidget::changeSourceSLOT(int in) {
    if (in == input) return;
    input = in;
    device->setChannel(in);
}

void telvTVScreenWidget::changeNormSLOT(int n) {
    if (n == norm) return;
    device->setChannelNorm(n);
    norm = n;
    // The largest picture can differ between norms, so it is read again after the switch and
    // before the overlay is fitted to it.
    readMaxSize();
    placeOverlay(true);
}

void telvTVScreenWidget::changeBrightnessSLOT(int v) {
    if (v == brightness) return;
    brightness = v;
    device->setBrightness(v);
    // The picture controls show their bar only above level 2. On this scale 0 lands in the middle:
    // 127 * 100 / 254 = 50.
    if (osdLevel > 2) showOSDSLOT(nullptr, v, -127, 127, "Brightness");
}

void telvTVScreenWidget::changeContrastSLOT(int v) {
    if (v == contrast) return;
    contrast = v;
    device->setContrast(v);
    if (osdLevel > 2) showOSDSLOT(nullptr, v, 0, 511, "Contrast");
}

void telvTVScreenWidget::changeColorSLOT(int v) {
    if (v == color) return;
    color = v;
    device->setColor(v);
    if (osdLevel > 2) showOSDSLOT(nullptr, v, 0, 511, "Color");
}

void telvTVScreenWidget::changeHueSLOT(int v) {
    if (v == hue) return;
    hue = v;
    device->setHue(v);
    if (osdLevel > 2) showOSDSLOT(nullptr, v, -127, 127, "Hue");
}

// The overlay is off while source, frequency, norm and picture values change, and comes back once
// they are all set. Each setter skips a value that is already in force, so a step between similar
// channels costs few device calls.
void telvTVScreenWidget::changeChannelValuesSLOT(channel* c, int number) {
    if (!c) return;
    setOverlayActive(false);
    bool tuner = device->capChannelTuner(c->input);
    if (!userMute && tuner) {
        device->setMute(true);
        // Starting a running timer begins the delay anew, so with quick zapping the sound returns
        // 100 ms after the last change, not in between. Inputs without a tuner skip the mute as
        // well as frequency and norm.
        muteTimer.start(muteDelay);
    }
    changeSourceSLOT(c->input);
    if (tuner) {
        changeFrequencySLOT(c->frequency);
        changeNormSLOT(c->norm);
    }
    changeBrightnessSLOT(c->brightness);
    changeColorSLOT(c->color);
    changeHueSLOT(c->hue);
    changeContrastSLOT(c->contrast);
    setOverlayActive(true);
    c->number = number;
    if (osdLevel >= 1) showOSDSLOT(c, -1024, 0, 0, nullptr);
}

void telvTVScreenWidget::setMuteStateAfterFChangeSLOT() {
    // The timer repeats by default; stopping it here makes it fire once per change. The user may
    // have muted during the delay, so userMute is looked at again before the sound returns.
    muteTimer.stop();
    if (!userMute) device->setMute(false);
}

void telvTVScreenWidget::toggleAudioMuteSLOT() {
    userMute = !userMute;
    device->setMute(userMute);
    if (osdLevel > 1) showOSDSLOT(nullptr, -1024, 0, 0, userMute ? "Sound muted" : "Sound unmuted");
}

void telvTVScreenWidget::showAudioMode(int mode) {
    if (osdLevel <= 1) return;
    // An exact match is tried first, which is the only way the "auto" row can be found: its value
    // 0 has no bit for the test further down. A report of 12 has no row of its own and reads
    // "lang1+lang2".
    for (const auto& row : audioModes)
        if (row.mode == mode) {
            showOSDSLOT(nullptr, -1024, 0, 0, row.name);
            return;
        }
    // The card may report several modes at once; say what it is made of.
    QString t;
    for (const auto& row : audioModes)
        if (row.mode & mode) t += (t.isEmpty() ? "" : "+") + QString(row.name);
    showOSDSLOT(nullptr, -1024, 0, 0, qPrintable(t));
}

void telvTVScreenWidget::changeAudioModeSLOT(int mode) {
    if (mode == 1 || mode == 2 || mode == 4 || mode == 8) {
        audioTimer.stop();
        audioMode = mode;
        device->setAudioMode(mode);
        // The card is asked what it really uses, so audioMode, the signal and the display follow
        // its answer instead of the request.
        audioMode = device->getAudioMode();
        emit autoDetectAudioModeSIGNAL(audioMode);
        showAudioMode(audioMode);
        return;
    }
    // Any other value selects automatic mode. The timer then polls twice a second until one of the
    // four fixed modes is chosen and stops it.
    audioMode = 0;
    audioTimer.start(500);
}

void telvTVScreenWidget::autoDetectAudioModeSLOT() {
    device->setAudioMode(0);
    int now = device->getAudioMode();
    if (now == audioMode) return;
    // 256 lies above the four mode bits and marks the value as detected: stereo arrives as 258
    // here but as 2 from changeAudioModeSLOT.
    emit autoDetectAudioModeSIGNAL(now + 256);
    showAudioMode(audioMode);
}

void telvTVScreenWidget::showOSDSLOT(channel* c, int value, int min, int max, const char* text) {
    if (!visible || osdLevel == 0) return;
    int x, y, w, h;
    device->getCapAWin(&x, &y, &w, &h);
    // Label and bar are windows of their own, so they take screen coordinates from the overlay.
    // For 640x480 at (100,100) the bar covers rows 484 to 508 and the label starts at 522, so both
    // can show together.
    label->setGeometry(x + w / 10, y + h - h / 10 - 10, 8 * (w / 10), h / 10);
    bar->setGeometry(x + w / 10, y + h - 2 * (h / 10), 8 * (w / 10), h / 20);
    if (c) {
        bar->hide();
        label->show();
        label->raise();
        QString t = " " + QString::number(c->number) + " -- " + c->name;
        label->setText(t.leftJustified(25) + QTime::currentTime().toString());
    }
    if (text) {
        bar->hide();
        label->show();
        label->raise();
        label->setText(" " + QString::fromLocal8Bit(text));
    }
    // -1024 is the mark for "no bar" and lies outside the ranges used by the picture controls. A
    // value without text hides the label, so an older message does not stay beside the new bar.
    if (value != -1024) {
        if (!text) label->hide();
        bar->show();
        bar->reset();
        // The comparison avoids a division by zero for an empty range. Brightness 64 in -127..127
        // gives 191 * 100 / 254 = 75 percent.
        bar->setValue(max > min ? (value - min) * 100 / (max - min) : 0);
        bar->raise();
    }
    osdTimer.setSingleShot(true);
    osdTimer.start(osdMs);
}

void telvTVScreenWidget::unShowOSDSLOT() {
    if (label->isVisible()) label->hide();
    if (bar->isVisible()) bar->hide();
    osdTimer.stop();
}

void telvTVScreenWidget::toggleScreenSaverSLOT() {
    saverOn = !saverOn;
    int ev = 0, err = 0;
    bool dpms = DPMSQueryExtension(dpy, &ev, &err) && DPMSCapable(dpy);
    // Switching off saves the present state first, the DPMS flag before DPMSDisable and the saver
    // values before the timeout becomes 0. Reading them afterwards would save the disabled state.
    if (!saverOn) {
        if (dpms) {
            CARD16 level = 0;
            BOOL on = False;
            DPMSInfo(dpy, &level, &on);
            dpmsWasOn = on;
            DPMSDisable(dpy);
        }
        XGetScreenSaver(dpy, &saverTimeout, &saverInterval, &saverBlanking, &saverExposures);
        XSetScreenSaver(dpy, 0, saverInterval, saverBlanking, saverExposures);
    } else {
        int t, i, b, e;
        XGetScreenSaver(dpy, &t, &i, &b, &e);
        // The old timeout returns only if the settings are still the ones made here. If another
        // program has changed them meanwhile, its choice stands. DPMS is likewise enabled only if
        // it was on before.
        if (t == 0 && i == saverInterval && b == saverBlanking && e == saverExposures)
            XSetScreenSaver(dpy, saverTimeout, i, b, e);
        if (dpms && dpmsWasOn) DPMSEnable(dpy);
    }
    XFlush(dpy);
}

void telvTVScreenWidget::toggleMouseCursorSLOT() {
    cursorOn = !cursorOn;
    if (!cursorOn) {
        savedCursor = cursor();
        setCursor(Qt::BlankCursor);
    } else {
        setCursor(savedCursor);
    }
}

void telvTVScreenWidget::x11Event(XEvent* e) {
    if (!capture || !visible) return;
    // A count of 0 marks the last Expose of a series, so a burst leads to one update. Partly
    // covered windows are left to the visibility and stacking events.
    if (e->type == Expose && e->xexpose.count == 0 && visibility == 0) {
        needsUpdate = true;
        updateOverlay();
    } else if (e->type == VisibilityNotify) {
        // X numbers the states 0 for unobscured, 1 for partially and 2 for fully obscured;
        // updateOverlay() relies on these values.
        visibility = e->xvisibility.state;
        if (visibility == 0 || visibility == 1) {
            needsUpdate = visible = true;
            // The repaint window of refreshTVActionSLOT changes our visibility too. The first such
            // change after it only clears the flag; answering it with an update would start the
            // next repaint and so on.
            if (refreshEcho)
                refreshEcho = false;
            else
                updateOverlay();
        } else if (!refreshEcho) {
            updateOverlay();
        }
    }
}

namespace {

// The window a root event is about (the root reports its children's).
unsigned long aboutWindow(const rootXEvent& r) {
    const auto* x = reinterpret_cast<const XEvent*>(r.copy);
    // For events selected on the root as substructure changes, the general window field names the
    // root. The child that was mapped, unmapped or moved is in the field of the specific event
    // type.
    switch (r.xtype) {
    case ConfigureNotify:
        return x->xconfigure.window;
    case MapNotify:
        return x->xmap.window;
    case UnmapNotify:
        return x->xunmap.window;
    default:
        return r.window;
    }
}

} // namespace

// Every stacking change of another window reaches the clip list and has
// what the overlay painted over repainted; only the events of our own
// repaint window are its echo. (A flag for the echo, cleared by the next
// visibility change, dropped every change that came while it was set.)
bool telvTVScreenWidget::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != rootXEvent::kind) return QWidget::eventFilter(o, e);
    auto* r = static_cast<rootXEvent*>(e);
    unsigned long about = aboutWindow(*r);
    // Root events end here in any case: true consumes them. Those about this widget are not
    // stacking changes of other windows and must not trigger an update.
    if (!capture || !visible || r->window == winId() || about == winId()) return true;
    if (echoWindow != 0 && about == echoWindow) return true;
    if (r->xtype == UnmapNotify || r->xtype == MapNotify || r->xtype == ConfigureNotify) {
        // Cleared first, since updateOverlay() starts no repaint while the flag is set.
        refreshEcho = false;
        updateOverlay();
    }
    return true;
}

void telvTVScreenWidget::Shellx11EventSLOT(XEvent* e) {
    // Stands before the capture test because the first placement must also happen when capture is
    // off; otherwise switching it on later would find overlayPlaced still false.
    if (e->type == MapNotify && initPending) postInit();
    if (!capture) return;
    if (e->type == UnmapNotify) {
        needsUpdate = true;
        // With visible false, updateOverlay() takes its early branch, which stops the picture and
        // drops the clips.
        visible = false;
        updateOverlay();
    } else if (e->type == MapNotify) {
        needsUpdate = visible = true;
        updateOverlay();
    }
}

void telvTVScreenWidget::moveEvent(QMoveEvent*) {
    needsUpdate = true;
    // The picture stops before the rectangle changes, so the card does not go on painting at the
    // old place. The on-screen display is hidden because its separate windows do not move along.
    setOverlayActive(false);
    unShowOSDSLOT();
    placeOverlay(true);
    setOverlayActive(true);
}

void telvTVScreenWidget::paintEvent(QPaintEvent* e) {
    // While capture is on the area is left to the card. Otherwise the title is centred, and one
    // larger than the widget gets negative offsets and is cropped evenly.
    if (capture) return;
    QPainter p(this);
    p.setClipRegion(e->region());
    p.drawPixmap(width() / 2 - title.width() / 2, height() / 2 - title.height() / 2, title);
}

void telvTVScreenWidget::keyPressEvent(QKeyEvent* e) {
    emit keyPressedSIGNAL(e->key());
    // Ignoring the event lets Qt offer the key to the parent widget as well, in addition to the
    // signal.
    e->ignore();
}

void telvTVScreenWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton && popup) popup->popup(e->globalPos());
    if (e->button() == Qt::MiddleButton) emit toggleTVonlySIGNAL();
}

// Never alters capture, so callers can put it around a change as an off/on pair. A request for
// "on" while the window is hidden or not yet placed leaves the device as it is; without capture it
// turns the device off.
void telvTVScreenWidget::setOverlayActive(bool on) {
    if (on && capture && visible && overlayPlaced) {
        device->setCapture(true);
        return;
    }
    if (on && capture) return;
    device->setCapture(false);
}

void telvTVScreenWidget::updateOverlay() {
    if (!overlayPlaced) return;
    if (!visible || visibility == 2) {
        setOverlayActive(false);
        device->setCapAClip(false);
        needsUpdate = false;
        return;
    }
    // The clips are asked for whatever the last visibility state said: a
    // change of it may still be on its way when a window above moves.
    if (visibility != 2) {
        prevClipCount = clipCount;
        clipCount = computeClips();
        // The count alone misses a window that moves without uncovering the picture, for instance
        // one clip before and one after. The device's own comparison of the lists covers that
        // case.
        if (clipCount != prevClipCount || device->capAClipsChanged()) needsUpdate = true;
    } else {
        clipCount = 0;
    }
    if (!needsUpdate) return;
    needsUpdate = false;
    // The clip setting is changed with the picture stopped, so no frame is painted with the old
    // clips in between.
    setOverlayActive(false);
    device->setCapAClip(clipCount != 0);
    setOverlayActive(true);
    if (smartRefresh && !refreshEcho) startRefresh();
}

// Where the X server has the widget now: the toolkit learns a move made by
// the window manager only later.
QPoint telvTVScreenWidget::onScreen() {
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(dpy, winId(), DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
        return mapToGlobal(QPoint(0, 0));
    return {x, y};
}

void telvTVScreenWidget::placeOverlay(bool refresh) {
    if (!visible || !overlayPlaced) return;
    int cx, cy, cw, ch;
    device->getCapAWin(&cx, &cy, &cw, &ch);
    shrank = false;
    QPoint g = onScreen();
    // The overlay starts on multiples of 4. Rounding down can put it left of or above the widget,
    // which the steps after the fitting correct.
    int x = g.x() & ~3, y = g.y() & ~3;
    bool changed = false;
    int xoff = 0, yoff = 0, w, h;
    fitAxis(width(), maxW, cw, xoff, w, changed, shrank);
    fitAxis(height(), maxH, ch, yoff, h, changed, shrank);
    // At g.x() = 101 and a width of 640, x is first 100, then 104, and w shrinks to 636. The
    // picture ends at 740, inside the widget's edge at 741.
    if (g.x() & 3) {
        x += 4;
        w -= 4;
    }
    if (g.y() & 3) {
        y += 4;
        h -= 4;
    }
    int left = xoff + x, top = yoff + y;
    if (left != cx || top != cy) {
        // A move uncovers old picture area just as shrinking does, so it also asks for the repaint
        // of the whole screen.
        shrank = true;
        changed = true;
    }
    if (!changed) return;
    if (!capture) return;
    // The new rectangle is passed in because the device still holds the old one. computeClips()
    // also sets it on the device, and its result counts as the number of clips.
    int n = computeClips(true, left, top, w, h);
    device->setCapAClip(n != 0);
    if (smartRefresh && refresh) startRefresh();
}

int telvTVScreenWidget::computeClips(bool given, int x, int y, int w, int h) {
    if (!visible) return 0;
    device->clearCapAClips();
    if (!given) device->getCapAWin(&x, &y, &w, &h);
    int sw = device->getScreenWidth(), sh = device->getScreenHeight();
    // Clips are corner pairs relative to the overlay. At x = -20 the strip 0 to 20 is cut off; at
    // x = 900 with w = 200 on a screen 1024 wide, the strip from 124 to 200.
    if (x < 0) device->addCapAClip(0, 0, -x, h, 0, 0);
    if (y < 0) device->addCapAClip(0, 0, w, -y, 0, 0);
    if (x + w > sw) device->addCapAClip(sw - x, 0, w, h, 0, 0);
    if (y + h > sh) device->addCapAClip(0, sh - y, w, h, 0, 0);

    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    Window top = winId();
    // Climbs to the ancestor directly below the root, usually the window manager's frame. The
    // root's list holds only its own children, so winId() itself would not be found there once it
    // is nested.
    for (;;) {
        if (!XQueryTree(dpy, top, &root, &parent, &children, &n)) break;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        top = parent;
    }
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
        return device->setCapAWin(x, y, w, h);
    unsigned i = 0;
    // XQueryTree lists children from bottom to top, so the entries behind our own are the windows
    // above. If ours is missing, i reaches n and no window is clipped.
    while (i < n && children[i] != top)
        ++i;
    // Every window above asked at once: one round trip, not two per window.
    xcb_connection_t* c = QX11Info::connection();
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> asked;
    for (unsigned k = i + 1; k < n; ++k)
        asked.emplace_back(xcb_get_window_attributes(c, static_cast<xcb_window_t>(children[k])),
                           xcb_get_geometry(c, static_cast<xcb_window_t>(children[k])));
    for (auto& [attrCookie, geoCookie] : asked) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, attrCookie, nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, geoCookie, nullptr);
        // A window that vanished since the listing yields a null reply and is skipped, as is one
        // that is not viewable.
        if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE) {
            // With the overlay at x = 100 and a window at 50, 200 wide with a border of 1, dx is
            // -50 and right is 152, so the clip runs from 0 to 152. The border counts on both
            // sides.
            int dx = g->x - x, dy = g->y - y;
            int right = dx + g->width + 2 * g->border_width;
            int bottom = dy + g->height + 2 * g->border_width;
            if (right >= 0 && dx < w && bottom >= 0 && dy < h)
                device->addCapAClip(std::max(dx, 0), std::max(dy, 0), std::min(right, w),
                                    std::min(bottom, h), 0, 0);
        }
        // xcb replies belong to the caller and come from malloc; free() also accepts the null
        // ones.
        std::free(a);
        std::free(g);
    }
    if (children) XFree(children);
    return device->setCapAWin(x, y, w, h);
}

void telvTVScreenWidget::startRefresh() {
    refreshEcho = false;
    // Each call restarts the delay, so a window being dragged causes one repaint 200 ms after its
    // last step. The flag is cleared first, or the timer's slot would return without doing
    // anything.
    refreshTimer.start(refreshMs);
}

void telvTVScreenWidget::refreshTVActionSLOT() {
    refreshTimer.stop();
    // If nothing covers the widget and the overlay neither moved nor shrank, it has painted over
    // no other window and no repaint is needed.
    if (refreshEcho || (visibility == 0 && !shrank)) return;
    XSetWindowAttributes s{};
    // Keeps the window manager from framing the window or giving it focus. With save_under off,
    // the server is not asked to put back the saved pixels, which would be the stale picture
    // instead of a fresh Expose.
    s.override_redirect = True;
    s.backing_store = NotUseful;
    s.save_under = False;
    int x, y, w, h;
    // The old rectangle is no longer known here, so the whole screen is covered. In the other case
    // 40 pixels on each side suffice: a 640x480 widget gets a 720x560 window.
    if (shrank) {
        x = y = 0;
        w = DisplayWidth(dpy, DefaultScreen(dpy));
        h = DisplayHeight(dpy, DefaultScreen(dpy));
        shrank = false;
    } else {
        QPoint g = mapToGlobal(QPoint(0, 0));
        x = g.x() - 40;
        y = g.y() - 40;
        w = width() + 80;
        h = height() + 80;
    }
    // The root's own depth and visual: the toolkit gives our windows a visual
    // of its choosing, and a window of another visual than its parent's,
    // made without a colormap, is refused, so the repaint did nothing.
    Window r = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWBackingStore | CWSaveUnder, &s);
    // Noted before the window is mapped, so eventFilter() can tell its events from those of other
    // programs. Mapping and destroying it makes the server expose the windows below, which then
    // redraw themselves.
    echoWindow = r;
    XMapWindow(dpy, r);
    XUnmapWindow(dpy, r);
    XDestroyWindow(dpy, r);
    XFlush(dpy);
    refreshEcho = true;
}

void telvTVScreenWidget::snapShotSLOT(const char* prefix, int fixed, int width, int height,
                                      int format, int quality) {
    // The grab belongs to a running recording.
    if (!capture || recording) return;
    // Width and height go in by pointer and may come back changed; the snapshot is written with
    // the values after the call.
    device->setupGrab(fixed != 0, &width, &height, 4);
    char* frame = device->grab(true);
    if (!frame) return;
    QString name =
        writeSnapshot(QString::fromLocal8Bit(prefix), snapshots,
                      reinterpret_cast<unsigned char*>(frame), width, height, format, quality);
    if (!name.isEmpty() && osdLevel > 1)
        showOSDSLOT(nullptr, -1024, 0, 0, qPrintable("wrote " + name));
}

void telvTVScreenWidget::startVideoClipSLOT(MOVIE_PARAMS* params) {
    if (recording || !capture || !params) return;
    clip = makeVideoClip(params->type);
    // qFatal ends the program, so params->type must be one that makeVideoClip() knows.
    if (!clip) qFatal("screen: unsupported video format %d", params->type);
    recording = true;
    const clipFormat* row = clipFormatRow(params->type, params->format);
    int palette = row ? row->palette : 4;
    std::string name = std::string(params->name) + "video";
    bool opened = clip->openClip(name.c_str(), params) == 0;
    // A clip without its sound device says so while it records.
    clipProblemShown = clip->problem();
    if (!clipProblemShown.empty())
        emit videoClipProblemSIGNAL(QString::fromLocal8Bit(clipProblemShown.c_str()));
    int w = params->width, h = params->height;
    device->setupGrab(true, &w, &h, palette);
    if (!opened && clip->stopped()) recording = false;
    // Returns only when the recording is over, so this slot blocks its caller until then while
    // events are still handled inside.
    writeVideoClipFrameSLOT();
}

void telvTVScreenWidget::writeVideoClipFrameSLOT() {
    if (!clip) return;
    const double F = clip->movieParams().fps;
    int frames = 0, lost = 0;
    emit lostVideoClipFrameSIGNAL(0);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    QElapsedTimer clock;
    clock.start();
    while (recording && !clip->stopped()) {
        // Handling events here keeps the window alive and lets endVideoClipSLOT run in the middle
        // of the loop, hence the second look at recording right after it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!recording) break;
        qint64 t = clock.elapsed();
        // At 25 frames a second, 3 frames after 100 ms make a rate of 30, which is early, and due
        // is 120 - 100 = 20 ms. With 2 frames the rate is 20 and the next one is grabbed. The test
        // for 0 avoids a division by zero.
        if (t == 0 || 1000.0 * frames / static_cast<double>(t) > F) {
            // Early for the next frame: wait for it in the event loop (at
            // most 20 ms) instead of spinning through empty event queues.
            qint64 due = F > 0 ? static_cast<qint64>(1000.0 * frames / F) - t : 20;
            QEventLoop pause;
            QTimer::singleShot(static_cast<int>(std::clamp<qint64>(due, 1, 20)), &pause,
                               &QEventLoop::quit);
            pause.exec();
            continue;
        }
        char* frame = device->grab(false);
        if (frame) clip->writeFrame(reinterpret_cast<const unsigned char*>(frame));
        if (frames % 5 == 0) emit wroteVideoClipFrameSIGNAL(frames);
        ++frames;
        // Counts missed frames as lost until the schedule has caught up to within one frame a
        // second. At 25, with 20 frames after 1000 ms, 4 are lost and frames becomes 24. So frames
        // is a place in the schedule; the number really written comes from frameCount().
        while (1000.0 * frames / static_cast<double>(std::max<qint64>(1, clock.elapsed())) <
               F - 1) {
            ++lost;
            ++frames;
        }
        if (lost % 5 != 0) emit lostVideoClipFrameSIGNAL(lost);
    }
    // Also needed when the clip stopped by itself, since snapshots and new recordings are refused
    // while this is set.
    recording = false;
    qint64 t = std::max<qint64>(1, clock.elapsed());
    clip->closeClip();
    // Why the clip stopped early or went without sound reaches the window,
    // not only standard error.
    if (!clip->problem().empty() && clip->problem() != clipProblemShown)
        emit videoClipProblemSIGNAL(QString::fromLocal8Bit(clip->problem().c_str()));
    int n = clip->frameCount();
    emit wroteVideoClipFrameSIGNAL(n);
    emit statVideoClipFrameSIGNAL(1000.0 * n / static_cast<double>(t));
    emit lostVideoClipFrameSIGNAL(lost);
    // Comes last, because the problem text and the frame count above are read from the closed
    // clip.
    clip.reset();
}

void telvTVScreenWidget::endVideoClipSLOT() {
    // Only lowers the flag; the loop in writeVideoClipFrameSLOT sees it, closes the clip and sends
    // the final figures. Deleting the clip here would pull it from under that loop.
    recording = false;
}
