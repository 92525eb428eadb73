// Building the main window in its fixed order, its window events and its
// clean-up: the set-up program runs before the card is opened, the program
// list is loaded before the first tuning.
#include "telvTVMainWidget.h"

#include "DockWidget.h"
#include "cfreq.h"
#include "channelFile.h"
#include "coptions.h"
#include "cselector.h"
#include "ctab.h"
#include "keyBindings.h"
#include "mixer.h"
#include "otab.h"
#include "parsecl.h"
#include "programDisplay.h"
#include "ravtelAbout.h"
#include "ravtelOptions.h"
#include "rcfile.h"
#include "statusItems.h"
#include "telvTVScreenWidget.h"
#include "telvTVscan.h"
#include "toolbarIcons.h"
#include "tvprep.h"
#include "xserver.h"

#include <KActionCollection>
#include <KHelpMenu>
#include <KLocalizedString>
#include <KToolBar>
#include <QApplication>
#include <QCloseEvent>
#include <QLCDNumber>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QX11Info>
#include <X11/X.h>
#include <X11/Xlib.h>

namespace {

// Builds the viewer's main window around the TV screen, handles its window events and works out
// the room its bars take. The constructor creates bars, menus, screen and dialogs in an order
// where later steps use earlier ones, then connects them by signals. startUp comes afterwards and
// sends the first program list, mute state and tuning. The settings record is shared throughout:
// the constructor reads it, command-line options override parts of it, and the destructor puts the
// window's final state back.
struct sizeRow {
    int number, width, height;
    const char *longLabel, *shortLabel;
};
// The number is handed to the size menu as the id of its entry, and equals the row's place in this
// table.
const sizeRow sizes[] = {
    {0, 160, 120, "160 x 120 (1/4 NTSC)", "160 x 120"},
    {1, 192, 144, "192 x 144 (1/4 PAL)", "192 x 144"},
    {2, 320, 240, "320 x 240 (1/2 NTSC)", "320 x 240"},
    {3, 384, 288, "384 x 288 (1/2 PAL)", "384 x 288"},
    {4, 400, 300, "400 x 300 (default)", "400 x 300"},
    {5, 640, 480, "640 x 480 (NTSC)", "640 x 480"},
    {6, 768, 576, "768 x 576 (PAL)", "768 x 576"},
};

// Tool-bar buttons: id, picture, tip, and which of the button's signals
// counts (0 released, 1 pressed, 2 toggled); id -1 is a separator and 11
// the program number.
struct buttonRow {
    int id;
    const char *icon, *tip;
    int signal;
};
// The rows stand in tool bar order. A button's id is what buttonsSLOT receives and the key under
// which toolButton finds it.
const buttonRow toolButtons[] = {
    {0, "back.xpm", "Switch program down", 0},
    {11, nullptr, nullptr, 0},
    {1, "forward.xpm", "Switch program up", 0},
    {-1, nullptr, nullptr, 0},
    {2, "ravtel_capture.xpm", "Toggle capture", 2},
    {3, "ravtel_snap.xpm", "Snapshot", 0},
    {-1, nullptr, nullptr, 0},
    {4, "transform.xpm", "Fix aspect ratio", 0},
    {5, "viewzoom.xpm", "Toggle full screen size", 0},
    {-1, nullptr, nullptr, 0},
    {8, "ravtel_vol_down.xpm", "Volume down", 1},
    {7, "ravtel_mute_on.xpm", "Mute/Unmute sound", 2},
    {6, "ravtel_vol_up.xpm", "Volume up", 1},
    {-1, nullptr, nullptr, 0},
    {9, "ravtel_cs.xpm", "Show/Hide program box", 0},
    {10, "exit.xpm", "Exit", 0},
};

} // namespace

// The options and settings are used without a test, while mix may be null; the sound levels are
// then neither read nor set here.
telvTVMainWidget::telvTVMainWidget(parsecl* opts, rcfile* rc, mixer* mix, const char* name)
    : KXmlGuiWindow(nullptr), options(opts), settings(rc), mixerDevice(mix),
      contextMenu(std::make_unique<QMenu>()) {
    setObjectName(name);
    // The application deletes the window after the close request quit.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(QIcon(QStringLiteral(":/ravtel/ravtel_title.xpm")));
    setWindowTitle(QStringLiteral("Ravtel 0.7.4"));
    setWindowIconText(QStringLiteral("Ravtel"));

    dockIcon = std::make_unique<DockWidget>(this, "dockw");
    if (settings->ol_allowdocking) dockIcon->dock();
    // Quitting from the dock icon takes the same path as closing the window, because closeEvent
    // also ends in closeRequestSLOT.
    connect(dockIcon.get(), &DockWidget::quit_clicked, this, &telvTVMainWidget::closeRequestSLOT);
    connect(dockIcon.get(), &DockWidget::toggleDockMasterStateSIGNAL, this,
            &telvTVMainWidget::dockSLOT);

    xs = makeXserver(QX11Info::display());
    modes = queryVideoModes(*xs);
    // The mode lines are read only when the query found video modes usable.
    if (modes.usable) modeLines = xs->vidModeLines();

    insertKeyBindings(*actionCollection(), this);
    // Ties the actions to the window itself, so their shortcuts work even with the menu bar and
    // tool bar hidden.
    actionCollection()->addAssociatedWidget(this);

    buildStatusBar();
    buildToolBar();
    buildMenus();

    readChannels(settings->dataDir + "/" + settings->channelListName, false);

    // The bars are hidden before the window gets its size, because extraHeight() leaves hidden
    // bars out.
    if (settings->ol_menubar == 0) menuBar()->hide();
    if (settings->ol_toolbar == 0) toolBar_->hide();
    if (settings->ol_statusbar == 0) status->hide();

    if (settings->ol_restore) {
        // move() counts from the window frame and resize() from the area inside it; the destructor
        // stores the geometry as the same mixture.
        move(settings->ol_geometry.topLeft());
        resize(settings->ol_geometry.size());
    } else {
        // The default picture of 400 x 300, with the height of the bars added to it.
        resize(400, 300 + extraHeight());
    }
    setMinimumSize(160, 120);

    int shift = options->getInt(optShift, 0);
    // A value out of range is dropped, not cut to the limit: 9000 becomes 0, not 8192.
    if (shift < -8192 || shift > 8192) shift = 0;
    int bpp = options->getInt(optBpp, 0);
    // A device given on the command line wins over the stored one. It is written into the
    // settings, from where the set-up program and the screen both take it.
    settings->bttvDeviceName = options->getString(optDevice, settings->bttvDeviceName);
    settings->capture = captureOption(*options, settings->capture);
    if (!options->isSet(optNoVme, true)) modes.usable = false;

    runTvprep(tvprepArguments(settings->bttvDeviceName.toStdString(), bpp, shift));

    // The device keeps the path it was given, not a copy.
    static QByteArray devicePath;
    // Being static, the buffer outlives the screen, which is deleted as a child after this class's
    // destructor body has run.
    devicePath = settings->bttvDeviceName.toLocal8Bit();
    screen = new telvTVScreenWidget(this, "telvTVScreen", settings->capture != 0,
                                    devicePath.constData(), 772, 0);
    if (settings->screensaver) screen->toggleScreenSaverSLOT();
    screen->setPopupMenu(contextMenu.get());
    // The on-screen display stays off while the window is being built; startUp sets it to the
    // stored choice after postInit.
    screen->showOSDEnableSLOT(0);
    screen->setRefreshMode(options->getInt(optRefresh, 3));
    screen->setOverlayFormat(options->getInt(optPalette, 0));
    setCentralWidget(screen);
    screen->changeAudioModeSLOT(2);
    checkAudioItem();

    // Both dialogs need the screen: the channel setup takes its device, and the options ask
    // whether it has a volume control.
    buildChannelSetup();
    options_ = std::make_unique<otab>(&modes.names, mixerDevice, screen->hasVolumeControl());
    connect(options_.get(), &otab::applyButtonPressed, this, &telvTVMainWidget::applyMtabSLOT);
    connect(options_.get(), &otab::cancelButtonPressed, this, &telvTVMainWidget::cancelMtabSLOT);
    connect(options_.get(), &otab::defaultButtonPressed, this, &telvTVMainWidget::defaultMtabSLOT);

    // The screen's reports come to the window through the connections down to toggleTVonly. The
    // later ones, apart from the window's own channelChanged, carry the window's orders to the
    // screen.
    connect(screen, &telvTVScreenWidget::keyPressedSIGNAL, this, &telvTVMainWidget::keyPressedSLOT);
    connect(screen, &telvTVScreenWidget::autoDetectAudioModeSIGNAL, this,
            &telvTVMainWidget::audioModeChangedSLOT);
    connect(screen, &telvTVScreenWidget::wroteVideoClipFrameSIGNAL, this,
            &telvTVMainWidget::frameVClipSLOT);
    connect(screen, &telvTVScreenWidget::lostVideoClipFrameSIGNAL, this,
            &telvTVMainWidget::framelostVClipSLOT);
    connect(screen, &telvTVScreenWidget::statVideoClipFrameSIGNAL, this,
            &telvTVMainWidget::statVideoClipFrameSLOT);
    connect(screen, &telvTVScreenWidget::videoClipProblemSIGNAL, this,
            &telvTVMainWidget::videoClipProblemSLOT);
    connect(screen, &telvTVScreenWidget::toggleTVonlySIGNAL, this,
            &telvTVMainWidget::toggleTVonlySLOT);
    connect(this, &telvTVMainWidget::channelChangedSIGNAL, this,
            &telvTVMainWidget::channelChangedSLOT);
    connect(this, &telvTVMainWidget::captureToggleSIGNAL, screen,
            &telvTVScreenWidget::changeCaptureSLOT);
    connect(this, &telvTVMainWidget::audioModeChangedSIGNAL, screen,
            &telvTVScreenWidget::changeAudioModeSLOT);
    connect(this, &telvTVMainWidget::audioMuteToggledSIGNAL, screen,
            &telvTVScreenWidget::toggleAudioMuteSLOT);
    connect(this, &telvTVMainWidget::volumeChangedSIGNAL, screen,
            &telvTVScreenWidget::changeAudioVolumeSLOT);
    connect(this, &telvTVMainWidget::x11EventSIGNAL, screen,
            &telvTVScreenWidget::Shellx11EventSLOT);

    // With the master volume in use, the mixer's present level replaces the stored one. Otherwise
    // the stored level is what the mixer is set to below.
    if (settings->use_master_volume && mixerDevice) {
        settings->vol_left = mixerDevice->volume(VOL_LEFT);
        settings->vol_right = mixerDevice->volume(VOL_RIGHT);
    }
    if (mixerDevice) {
        mixerDevice->setVolume(settings->vol_left, VOL_LEFT);
        mixerDevice->setVolume(settings->vol_right, VOL_RIGHT);
    }
    capture = settings->capture;
}

telvTVMainWidget::~telvTVMainWidget() {
    // Full screen is left first, so that the geometry and the bars recorded below are those of the
    // normal window.
    if (fullScreen) fullScreenSLOT();
    settings->ol_geometry = QRect(frameGeometry().topLeft(), size());
    // shown() asks whether a bar itself was hidden, so the answer holds even if the window has
    // already disappeared.
    settings->ol_toolbar = shown(toolBar_);
    settings->ol_menubar = shown(menuBar());
    settings->ol_statusbar = shown(status);
    // A stored -1 is kept as it is; any other value is replaced by the current program's index.
    if (settings->ol_channel != -1) settings->ol_channel = channels.current;
    if (settings->autosave) writeChannels(settings->dataDir + "/" + settings->channelListName);
    // The menus go before the actions they hold copies of.
    contextMenu.reset();
    // The scanner and dialogs go while the screen still exists, as the channel setup was given the
    // screen's device.
    scanner.reset();
    setup.reset();
    options_.reset();
}

// Needs the screen to exist, since the dialog takes its device and most of the signals end there.
void telvTVMainWidget::buildChannelSetup() {
    setup = std::make_unique<ctab>(settings, screen->getDevice());
    coptions* o = setup->options();
    cselector* sel = setup->selector();
    cfreq* f = setup->frequency();
    // S1 to S4 stand for brightness, contrast, colour and hue, in this order.
    connect(o, &coptions::newS1ValueSIGNAL, screen, &telvTVScreenWidget::changeBrightnessSLOT);
    connect(o, &coptions::newS2ValueSIGNAL, screen, &telvTVScreenWidget::changeContrastSLOT);
    connect(o, &coptions::newS3ValueSIGNAL, screen, &telvTVScreenWidget::changeColorSLOT);
    connect(o, &coptions::newS4ValueSIGNAL, screen, &telvTVScreenWidget::changeHueSLOT);
    connect(sel, &cselector::inputChangedSIGNAL, screen, &telvTVScreenWidget::changeSourceSLOT);
    connect(sel, &cselector::normChangedSIGNAL, screen, &telvTVScreenWidget::changeNormSLOT);
    // The selector does not tune by itself. Its range and frequency go to the frequency page,
    // whose own signal then reaches the screen.
    connect(sel, &cselector::newRangeSIGNAL, f, &cfreq::newRangeSLOT);
    connect(sel, &cselector::frequencyChangedSIGNAL, f, &cfreq::newFreqSLOT);
    connect(f, &cfreq::frequencyChangedSIGNAL, screen, &telvTVScreenWidget::changeFrequencySLOT);
    connect(setup.get(), &ctab::applyButtonPressed, this, &telvTVMainWidget::applyTabSLOT);
    connect(setup.get(), &ctab::cancelButtonPressed, this, &telvTVMainWidget::cancelTabSLOT);
    connect(setup.get(), &ctab::defaultButtonPressed, this, &telvTVMainWidget::defaultTabSLOT);
}

void telvTVMainWidget::buildStatusBar() {
    status = new statusItems(this);
    // Captions and values alternate, so the even ids are the fields that change: 2 is the file
    // name and 8 the picture size. The value texts are wide samples that set the width of their
    // fields.
    const char* const texts[] = {"File:",   "WWWWWWWW", "Snap Shot:", "0000",
                                 "Volume:", "00%",      "Size:",      "000x000"};
    // Ids start at 1 and the array at 0, hence the id - 1 in the lookup.
    for (int id = 1; id <= 8; ++id)
        status->insertItem(i18n(texts[id - 1]), id);
    status->changeItem(settings->channelListName, 2);
    setStatusBar(status);
}

void telvTVMainWidget::buildToolBar() {
    toolBar_ =
        new KToolBar(QStringLiteral("toolbar"), this, Qt::TopToolBarArea, false, false, false);
    for (const buttonRow& b : toolButtons) {
        if (b.id == -1) {
            toolBar_->addSeparator();
            continue;
        }
        // The program number is a display and not a button, so it gets no entry in buttons.
        if (b.id == 11) {
            lcd = makeProgramDisplay(toolBar_);
            lcd->setFixedWidth(22);
            toolBar_->addWidget(lcd);
            continue;
        }
        auto* t = new QToolButton(toolBar_);
        t->setIcon(ravtelIcon(QString::fromLatin1(b.icon)));
        t->setToolTip(i18n(b.tip));
        t->setAutoRaise(true);
        int id = b.id;
        if (b.signal == 2) {
            t->setCheckable(true);
            // The state is set before toggled is connected, so showing the stored setting does not
            // run buttonsSLOT. Button 2 is down while capture is on, button 7 while the sound is
            // muted.
            t->setChecked(id == 2 ? settings->capture != 0 : settings->unmuted == 0);
            connect(t, &QToolButton::toggled, this, [this, id] { buttonsSLOT(id); });
        } else if (b.signal == 1) {
            // The two volume buttons act as soon as the mouse goes down, not on release.
            connect(t, &QToolButton::pressed, this, [this, id] { buttonsSLOT(id); });
        } else {
            connect(t, &QToolButton::released, this, [this, id] { buttonsSLOT(id); });
        }
        buttons[id] = t;
        toolBar_->addWidget(t);
    }
}

QToolButton* telvTVMainWidget::toolButton(int id) const {
    auto it = buttons.find(id);
    // Separators and the program number have no entry, so the answer for their ids is null.
    return it == buttons.end() ? nullptr : it->second;
}

// The main menus exist twice, once for the menu bar and once for the context menu, and menuPair
// fills both. Entries whose state changes later are kept in items. Slots are given by name as
// text, so the compiler does not notice when a slot is renamed and its entry here is not.
void telvTVMainWidget::buildMenus() {
    importMenu.insertItem(i18n("&ostrel"), this, "importOSTRELChannelsSLOT");

    optionsMenu.bar()->setTitle(i18n("&Options"));
    optionsMenu.context()->setTitle(i18n("&Options"));
    items[itemHideToolbar] =
        optionsMenu.insertItem(i18n("Hide Toolbar"), this, "toggleToolBarSLOT");
    items[itemHideStatusbar] =
        optionsMenu.insertItem(i18n("Hide Statusbar"), this, "toggleStatusBarSLOT");
    items[itemHideAll] = optionsMenu.insertItem(i18n("Hide All"), this, "toggleTVonlySLOT");
    items[itemHideMouse] =
        optionsMenu.insertItem(i18n("Hide Mousecursor"), this, "mousecursorToggleSLOT");
    for (item i : {itemHideToolbar, itemHideStatusbar, itemHideAll, itemHideMouse})
        items[i].setChecked(false);
    optionsMenu.insertSeparator();
    optionsMenu.insertItem(i18n("General &Options..."), this, "setupSLOT");
    optionsMenu.insertItem(i18n("&Key Bindings..."), this, "userKeysConfigSLOT");
    optionsMenu.insertSeparator();
    optionsMenu.insertItem(i18n("&Save Options"), this, "saveRCSLOT");

    fileMenu.bar()->setTitle(i18n("&File"));
    fileMenu.context()->setTitle(i18n("&File"));
    fileMenu.insertItem(i18n("&New"), this, "newChannelsSLOT");
    fileMenu.insertItem(i18n("&Open ..."), this, "loadChannelsSLOT");
    fileMenu.insertSubmenu(i18n("&Import"), importMenu);
    fileMenu.insertSeparator();
    fileMenu.insertItem(i18n("&Save "), this, "saveChannelsSLOT");
    fileMenu.insertItem(i18n("Save &As ..."), this, "saveChannelsAsSLOT");
    fileMenu.insertSeparator();
    fileMenu.insertItem(i18n("E&xit"), qApp, "quit");

    programMenu.bar()->setTitle(i18n("&Program"));
    programMenu.context()->setTitle(i18n("&Program"));
    programMenu.insertItem(i18n("&Window ..."), this, "toggleChannelBoxSLOT");
    programMenu.insertSeparator();
    programMenu.insertItem(i18n("&New"), this, "addChannelSLOT");
    programMenu.insertItem(i18n("&Edit"), this, "editChannelSLOT");
    programMenu.insertSeparator();
    programMenu.insertItem(i18n("&Cut"), this, "deleteChannelSLOT");
    programMenu.insertItem(i18n("&Copy"), this, "copyChannelSLOT");
    programMenu.insertItem(i18n("&Paste"), this, "pasteChannelSLOT");
    programMenu.insertSeparator();
    programMenu.insertItem(i18n("&Scan ..."), this, "scanChannelsSLOT");

    audioMenu.bar()->setTitle(i18n("&Audio"));
    audioMenu.context()->setTitle(i18n("&Audio"));
    audioMenu.insertItem(i18n("Mixer ..."), this, "toggleMixerBoxSLOT");
    audioMenu.insertSeparator();
    items[itemMute] = audioMenu.insertItem(i18n("M&ute Sound"), this, "volMuteChangedSLOT");
    // The tick means muted, the reverse of the stored unmuted flag.
    items[itemMute].setChecked(settings->unmuted == 0);
    audioMenu.insertSeparator();
    items[itemAudioAuto] = audioMenu.insertItem(i18n("&Autodetection"), this, "audioAutoSLOT");
    items[itemAudioMono] = audioMenu.insertItem(i18n("&Mono"), this, "audioMonoSLOT");
    items[itemAudioStereo] = audioMenu.insertItem(i18n("&Stereo"), this, "audioStereoSLOT");
    items[itemAudioL1] = audioMenu.insertItem(i18n("Language &1"), this, "audioL1SLOT");
    items[itemAudioL2] = audioMenu.insertItem(i18n("Language &2"), this, "audioL2SLOT");

    // These entries have no slot of their own; sizemenuSLOT, set just below, serves them all and
    // tells them apart by the row number.
    for (const sizeRow& r : sizes)
        sizeMenu.insertItem(i18n(r.shortLabel), nullptr, nullptr, r.number);
    sizeMenu.setIdSlot(this, "sizemenuSLOT");

    tvMenu.bar()->setTitle(i18n("&TeleVision"));
    tvMenu.context()->setTitle(i18n("&TeleVision"));
    items[itemCapture] = tvMenu.insertItem(i18n("&Capture on"), this, "captureToggleSLOT");
    items[itemCapture].setChecked(settings->capture != 0);
    items[itemFullScreen] = tvMenu.insertItem(i18n("&Full Screen"), this, "fullScreenSLOT");
    items[itemFullScreen].setChecked(false);
    items[itemSetSize] = tvMenu.insertSubmenu(i18n("S&et Size"), sizeMenu);
    tvMenu.insertItem(i18n("Fix &Aspect Ratio"), this, "adjustAspectRatioSLOT");
    tvMenu.insertSeparator();
    tvMenu.insertItem(i18n("&Snap Shot"), this, "screenShotSLOT");
    tvMenu.insertItem(i18n("&Video Clip..."), this, "videoClipSLOT");

    QMenuBar* bar = menuBar();
    bar->setObjectName("ravtel -- MenuBar --");
    for (menuPair* m : {&fileMenu, &programMenu, &tvMenu, &audioMenu, &optionsMenu})
        bar->addMenu(m->bar());
    bar->addSeparator();
    // Help is added to the menu bar alone; the context menu below gets the other five.
    bar->addMenu(makeHelpMenu(this)->menu());

    contextMenu->setTitle(i18n("Menu"));
    contextMenu->addSection(i18n("Menu"));
    for (menuPair* m : {&fileMenu, &programMenu, &tvMenu, &audioMenu, &optionsMenu})
        contextMenu->addMenu(m->context());
}

// Kept apart from the constructor so that other objects can be connected first:
// newChannelListSIGNAL has no receiver when the constructor ends, and a signal sent then would be
// lost.
void telvTVMainWidget::startUp() {
    emit newChannelListSIGNAL(&channels);
    if (settings->unmuted == 0) {
        items[itemMute].setChecked(true);
        // The signal carries no state and its receiver toggles, so it is sent only when the sound
        // is to start muted.
        emit audioMuteToggledSIGNAL();
    }
    // With an empty list there is no program to tune to.
    if (channels.size() > 0) emit channelChangedSIGNAL();
    screen->postInit();
    screen->showOSDEnableSLOT(settings->fs_infooverlay);
    if (settings->og_first_time == 0) return;
    // Cleared before the question is asked, so a user who declines the scan is not asked again.
    settings->og_first_time = 0;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Ravtel"),
                    i18n("Welcome to ravtel!\nThis is the first time that you run ravtel.\nDo you "
                         "want to scan all channels known by\nyour tuner for valid programs?"),
                    QMessageBox::NoButton, this);
    QPushButton* scan = box.addButton(i18n("&Scan..."), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(i18n("&Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(scan);
    // Escape or closing the box counts as Cancel, and no scan is started.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == scan) scanChannelsSLOT();
}

void telvTVMainWidget::closeEvent(QCloseEvent* e) {
    // The close request decides; the window itself never goes on its own.
    e->ignore();
    closeRequestSLOT();
}

void telvTVMainWidget::resizeEvent(QResizeEvent* e) {
    KXmlGuiWindow::resizeEvent(e);
    updateRects();
}

void telvTVMainWidget::updateRects() {
    // The aspect ratio is dealt with first, so the size field is read after any correction.
    if (settings->autoar) adjustAspectRatioSLOT();
    showSizeField();
}

void telvTVMainWidget::showSizeField() {
    // Field 8 holds the picture size, so a screen of 400 by 300 is shown as "400x300". Without a
    // screen or with the status bar hidden nothing is written.
    if (screen && shown(status))
        status->changeItem(QString::asprintf("%dx%d", screen->width(), screen->height()), 8);
}

void telvTVMainWidget::moveEvent(QMoveEvent* e) {
    KXmlGuiWindow::moveEvent(e);
    // Qt sends a child no move event when just its window moves, since its place inside the parent
    // stays the same. The screen is told here; the event holds the window's position, not the
    // screen's own.
    if (screen && isVisible()) QApplication::sendEvent(screen, e);
}

bool telvTVMainWidget::x11Event(XEvent* e) {
    // Of all X events only mapping and unmapping are passed on, and only while the window counts
    // as visible.
    if (isVisible() && winId() && (e->type == UnmapNotify || e->type == MapNotify))
        emit x11EventSIGNAL(e);
    // Always false, so the event is not taken away from further handling.
    return false;
}

// KMainWindow calls this when the session is saved. The group it offers is not used, because the
// settings have a file of their own.
void telvTVMainWidget::saveProperties(KConfigGroup&) {
    settings->writeConfig();
}

bool telvTVMainWidget::shown(const QWidget* w) const {
    // isVisible() would be false for every bar until the window itself is on screen. isHidden()
    // tells just whether this widget was hidden, which the constructor needs when it works out the
    // first size.
    return w && !w->isHidden();
}

bool telvTVMainWidget::toolBarFloats() const {
    return toolBar_->isFloating();
}

bool telvTVMainWidget::toolBarAtSide() const {
    Qt::ToolBarArea a = toolBarArea(toolBar_);
    return a == Qt::LeftToolBarArea || a == Qt::RightToolBarArea;
}

int telvTVMainWidget::barHeight(const QWidget* w) {
    // Before a bar has been laid out its height() means little, so the size hint stands in for it.
    // barWidth does the same for the width.
    return w->isVisible() ? w->height() : w->sizeHint().height();
}

int telvTVMainWidget::barWidth(const QWidget* w) {
    return w->isVisible() ? w->width() : w->sizeHint().width();
}

int telvTVMainWidget::toolBarExtent() const {
    // The thickness of the tool bar across its dock area: its width at the left or right, its
    // height otherwise. Whether it is hidden or floating is not asked here.
    return toolBarAtSide() ? barWidth(toolBar_) : barHeight(toolBar_);
}

int telvTVMainWidget::extraWidth() const {
    // A tool bar takes width from the picture only when it is shown, docked and at the left or
    // right side.
    if (shown(toolBar_) && !toolBarFloats() && toolBarAtSide()) return barWidth(toolBar_);
    return 0;
}

// Adds up the shown bars above and below the picture. With a menu bar of 25, a status bar of 20
// and a tool bar of 30 at the top it gives 75; with the tool bar at the side, 45.
int telvTVMainWidget::extraHeight() const {
    int h = 0;
    if (shown(menuBar())) h += barHeight(menuBar());
    if (shown(status)) h += barHeight(status);
    if (shown(toolBar_) && !toolBarFloats() && !toolBarAtSide()) h += barHeight(toolBar_);
    return h;
}

void telvTVMainWidget::resizeInner(int w, int h) {
    // Sets the area inside the window frame, and the bars are part of it. For a picture of 320 x
    // 240 the caller has to add extraWidth() and extraHeight() first.
    resize(w, h);
}
