// Building the viewer's windows from the command line and the settings,
// the clean-up in its fixed order, and the X event routing.
#include "TVApplication.h"

#include "parsecl.h"
#include "ravtelOptions.h"
#include "rcfile.h"
#include "telvMixer.h"
#include "telvTVChannelWidget.h"
#include "telvTVMainWidget.h"
#include "telvTVScreenWidget.h"
#include "telvTVVClipWidget.h"

#include <KLocalizedString>
#include <QSessionManager>
#include <QX11Info>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

// The window an X event is reported for, and its Xlib shape.
bool xlibShape(const xcb_generic_event_t* ev, XEvent& xe) {
    // Fields not copied below stay zero, among them display, serial and send_event, so a receiver
    // can't rely on them.
    xe = XEvent{};
    // The top bit only marks an event sent by another client: 0x8c becomes 12, Expose, just as a
    // plain 12 does.
    xe.type = ev->response_type & 0x7f;
    switch (xe.type) {
    case XCB_EXPOSE: {
        auto* e = reinterpret_cast<const xcb_expose_event_t*>(ev);
        xe.xexpose.window = e->window;
        xe.xexpose.x = e->x, xe.xexpose.y = e->y;
        xe.xexpose.width = e->width, xe.xexpose.height = e->height;
        xe.xexpose.count = e->count;
        return true;
    }
    case XCB_VISIBILITY_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_visibility_notify_event_t*>(ev);
        xe.xvisibility.window = e->window;
        xe.xvisibility.state = e->state;
        return true;
    }
    case XCB_MAP_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
        // In Xlib's layout event lies where xany.window does, and window comes after it.
        // nativeEventFilter() therefore routes this and the similar notifications by the window
        // that reported them, not by the one that was mapped.
        xe.xmap.event = e->event;
        xe.xmap.window = e->window;
        return true;
    }
    case XCB_UNMAP_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(ev);
        xe.xunmap.event = e->event;
        xe.xunmap.window = e->window;
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
        xe.xconfigure.event = e->event;
        xe.xconfigure.window = e->window;
        xe.xconfigure.x = e->x, xe.xconfigure.y = e->y;
        xe.xconfigure.width = e->width, xe.xconfigure.height = e->height;
        return true;
    }
    case XCB_CREATE_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(ev);
        // Here the parent takes the place of xany.window, so a new top-level window, created as a
        // child of the root, counts as a root event.
        xe.xcreatewindow.parent = e->parent;
        xe.xcreatewindow.window = e->window;
        return true;
    }
    case XCB_DESTROY_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(ev);
        xe.xdestroywindow.event = e->event;
        xe.xdestroywindow.window = e->window;
        return true;
    }
    case XCB_REPARENT_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(ev);
        xe.xreparent.event = e->event;
        xe.xreparent.window = e->window;
        return true;
    }
    case XCB_CIRCULATE_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_circulate_notify_event_t*>(ev);
        xe.xcirculate.event = e->event;
        xe.xcirculate.window = e->window;
        return true;
    }
    case XCB_GRAVITY_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_gravity_notify_event_t*>(ev);
        xe.xgravity.event = e->event;
        xe.xgravity.window = e->window;
        return true;
    }
    default:
        // Key, mouse, property and other events are not translated; the caller leaves them to Qt.
        return false;
    }
}

} // namespace

TVApplication::TVApplication(int& argc, char** argv) : QApplication(argc, argv) {
    Q_INIT_RESOURCE(ravtel);
    KLocalizedString::setApplicationDomain("ravtel");
    setApplicationName("ravtel");
    // The objects are built in order of need: options and settings first, since the windows
    // receive them, then the mixer, whose getMixer() result the main window takes. shutDownSLOT()
    // deletes the main window before the mixer, and settings and options last.
    options = new parsecl(argc, argv);
    addRavtelOptions(*options);
    options->parse();

    settings = new rcfile;
    settings->readConfig();
    settings->checkVersion(true);

    mixerWindow = new telvMixer(settings);
    mainWindow =
        new telvTVMainWidget(options, settings, mixerWindow->getMixer(), "telvTVMainWidget");
    screen = mainWindow->getScreen();
    setRootEventTarget(screen);
    // Volume and mute are connected in both directions, so a change made on either side reaches
    // the other.
    connect(mixerWindow, &telvMixer::volChanged, mainWindow, &telvTVMainWidget::volumeSLOT);
    connect(mixerWindow, &telvMixer::volMuteChanged, mainWindow,
            &telvTVMainWidget::volMuteChangedExtSLOT);
    connect(mainWindow, &telvTVMainWidget::volumeChangedSIGNAL, mixerWindow, &telvMixer::setVolume);
    connect(mainWindow, &telvTVMainWidget::volMuteChangedSIGNAL, mixerWindow, &telvMixer::volMute);
    connect(mainWindow, &telvTVMainWidget::toggleMixerBoxSIGNAL, mixerWindow,
            &telvMixer::showMixer);
    programBox = new telvTVChannelWidget(nullptr, "telvTVChannel", settings);
    using M = telvTVMainWidget;
    using B = telvTVChannelWidget;
    connect(mainWindow, &M::channelChangedSIGNAL, programBox, &B::activeChannelChangedSLOT);
    connect(mainWindow, &M::newChannelListSIGNAL, programBox, &B::newChannelListSLOT);
    connect(mainWindow, &M::toggleChannelBoxSIGNAL, programBox, &B::toggleVisibilitySLOT);
    connect(programBox, &B::channelSelectedSIGNAL, mainWindow, &M::channelChangedSLOT);
    connect(programBox, &B::addChannelSIGNAL, mainWindow, &M::addChannelSLOT);
    connect(programBox, &B::editChannelSIGNAL, mainWindow, &M::editChannelSLOT);
    connect(programBox, &B::deleteChannelSIGNAL, mainWindow, &M::deleteChannelSLOT);
    connect(programBox, &B::copyChannelSIGNAL, mainWindow, &M::copyChannelSLOT);
    connect(programBox, &B::pasteChannelSIGNAL, mainWindow, &M::pasteChannelSLOT);
    // The box borrows a menu from mainWindow, which must therefore exist by now; shutDownSLOT()
    // also deletes the box first.
    programBox->setContextMenu(mainWindow->getProgramMenu().bar());
    clipWindow = new telvTVVClipWidget(nullptr, "telvTVVClip", settings);
    using C = telvTVVClipWidget;
    connect(mainWindow, &M::toggleVClipSIGNAL, clipWindow, &C::toggleVClipSLOT);
    connect(mainWindow, &M::frameVClipSIGNAL, clipWindow, &C::frameVClipSLOT);
    connect(mainWindow, &M::framelostVClipSIGNAL, clipWindow, &C::framelostVClipSLOT);
    connect(mainWindow, &M::statVideoClipFrameSIGNAL, clipWindow, &C::statVideoClipFrameSLOT);
    connect(mainWindow, &M::videoClipProblemSIGNAL, clipWindow, &C::videoClipProblemSLOT);
    connect(clipWindow, &C::startVClipSIGNAL, mainWindow, &M::startVClipSLOT);
    connect(clipWindow, &C::endVClipSIGNAL, mainWindow, &M::endVClipSLOT);
    // The mixer was built before the screen, so it can get the video device only now.
    mixerWindow->setVideoDevice(screen->getDevice());

    // Installed once the windows exist, because the filter compares events with their window ids.
    installNativeEventFilter(this);
    // The end of the session may run the clean-up before the destructor does; cleanedUp makes the
    // second call do nothing.
    connect(this, &QGuiApplication::commitDataRequest, this, &TVApplication::shutDownSLOT);
    connect(this, &QGuiApplication::saveStateRequest, this, [this](QSessionManager& sm) {
        sessionManagerSLOT();
        // The session manager restarts the program with this command: the path of the executable
        // followed by the words held by options.
        QStringList cmd{applicationFilePath()};
        cmd << options->words();
        sm.setRestartCommand(cmd);
    });

    // The window titles name the program themselves; with a display name
    // (every KDE main window sets one) Qt would add it once more.
    setApplicationDisplayName(QString());
    mainWindow->show();
    // These two flags hold what shutDownSLOT() noted at the last exit, so the mixer and the
    // channel box come back only if they were open then. The clip window has no such flag here.
    if (settings->ol_mix_wasvis) mixerWindow->show();
    if (settings->ol_ch_wasvis) programBox->show();
    // Comes after all the connections, so that signals sent during start-up find their receivers.
    mainWindow->startUp();
}

// The widgets must be gone before the QApplication base is destroyed, and this body runs ahead of
// the base destructor.
TVApplication::~TVApplication() {
    shutDownSLOT();
}

void TVApplication::shutDownSLOT() {
    if (cleanedUp) return;
    cleanedUp = true;
    // Event routing is cut off first: deleting windows causes more X events, and none may reach a
    // widget that is half destroyed.
    rootTarget = nullptr;
    removeNativeEventFilter(this);
    delete clipWindow;
    clipWindow = nullptr;
    // Visibility has to be read while the box still exists and stored before settings is deleted,
    // since that deletion writes it out. The mixer's flag below follows the same rule.
    settings->ol_ch_wasvis = programBox->isVisible();
    delete programBox;
    programBox = nullptr;
    // Goes before the mixer, settings and options, since it was constructed with pointers obtained
    // from all three.
    delete mainWindow; // and with it the screen widget and the device
    mainWindow = nullptr;
    screen = nullptr;
    settings->ol_mix_wasvis = mixerWindow->isVisible();
    delete mixerWindow;
    mixerWindow = nullptr;
    delete settings; // writes the configuration
    settings = nullptr;
    delete options;
    options = nullptr;
}

bool TVApplication::nativeEventFilter(const QByteArray& type, void* message, long*) {
    // Other platforms deliver native messages of another type, for which the cast below would be
    // wrong.
    if (type != "xcb_generic_event_t") return false;
    XEvent xe;
    if (!xlibShape(static_cast<xcb_generic_event_t*>(message), xe)) return false;
    if (xe.xany.window == QX11Info::appRootWindow()) {
        // With no target the event is left to Qt instead of being swallowed.
        if (!rootTarget) return false;
        // postEvent() takes ownership of the new event and delivers it later from the event loop,
        // so it must be on the heap and is not deleted here.
        postEvent(rootTarget, new rootXEvent(xe.type, xe.xany.window, &xe, sizeof xe));
        // True ends the handling, so Qt doesn't see the root window events that were passed on.
        return true;
    }
    // Called directly, unlike the posted root events, so xe on the stack is valid only until
    // x11Event() returns. The null tests cover the time after shutDownSLOT() has cleared the
    // pointers.
    if (screen && xe.xany.window == screen->winId()) screen->x11Event(&xe);
    if (mainWindow && xe.xany.window == mainWindow->winId()) mainWindow->x11Event(&xe);
    // Events of the program's own windows go on to Qt as well, which needs them for its painting
    // and geometry.
    return false;
}
