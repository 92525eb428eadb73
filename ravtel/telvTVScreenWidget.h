// The widget the television picture appears in: the card paints straight
// into the frame buffer, and the widget keeps the card's overlay window on
// top of its visible part while windows move and stack.
#pragma once

#include "v4lxif.h"
#include "xserver.h"

#include <QEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <memory>
#include <string>

// Xlib's macros clash with Qt's names; only its types are needed here.
typedef union _XEvent XEvent;
typedef struct _XDisplay Display;

class QLabel;
class QMenu;
class QProgressBar;
class videoClip;
struct MOVIE_PARAMS;
struct channel;

// A root-window X event handed to the screen widget: its type, the window
// it was reported for and a copy of the whole event.
class rootXEvent : public QEvent {
  public:
    static constexpr QEvent::Type kind = static_cast<QEvent::Type>(1001);
    rootXEvent(int type, unsigned long win, const void* event, size_t size)
        : QEvent(kind), xtype(type), window(win) {
        std::memcpy(copy, event, size < sizeof copy ? size : sizeof copy);
    }
    int xtype;
    unsigned long window;
    long copy[24]; // the size of an XEvent
};

class telvTVScreenWidget : public QWidget {
    Q_OBJECT
  public:
    telvTVScreenWidget(QWidget* parent, const char* name, bool captureOn, const char* device,
                       int frequency, int input);
    ~telvTVScreenWidget() override;

    v4lxif* getDevice() const { return device.get(); }
    bool hasVolumeControl() const { return volumeControl; }
    int getAudioMode() const { return audioMode; }
    int getVolume() const { return device->getVolume(); }
    bool getMute() const { return device->getMute(); }
    bool cursorShown() const { return cursorOn; }
    bool screenSaverEnabled() const { return saverOn; }
    int overlayWidth() const { return device->getCapAWidth(); }
    int overlayHeight() const { return device->getCapAHeight(); }
    int maxOverlayWidth() const { return maxW; }
    int maxOverlayHeight() const { return maxH; }
    unsigned snapshotCounter() const { return snapshots; }
    bool isRecording() const { return recording; }
    int refreshInterval() const { return refreshMs; }
    static int defaultWidth() { return 320; }
    static int defaultHeight() { return 240; }
    void setPopupMenu(QMenu* m) { popup = m; }
    void setRefreshMode(int mode) { smartRefresh = mode & 1; }
    void setRefreshInterval(int ms) { refreshMs = ms; }
    void setOverlayFormat(int f) {
        if (f) device->setOverlayFormat(f);
    }

    // An X event of the widget's own window.
    void x11Event(XEvent* e);

  public slots:
    void postInit();
    void changeCaptureSLOT(int on);
    void changeFrequencySLOT(int f);
    void changeSourceSLOT(int input);
    void changeNormSLOT(int norm);
    void changeBrightnessSLOT(int v);
    void changeContrastSLOT(int v);
    void changeColorSLOT(int v);
    void changeHueSLOT(int v);
    void changeChannelValuesSLOT(channel* c, int number);
    void setMuteStateAfterFChangeSLOT();
    void toggleAudioMuteSLOT();
    void changeAudioModeSLOT(int mode);
    void autoDetectAudioModeSLOT();
    void changeAudioVolumeSLOT(int, int) {}
    void changeTVMultiDisplaySLOT(int, int, int, int) {}
    void toggleScreenSaverSLOT();
    void toggleMouseCursorSLOT();
    void showOSDEnableSLOT(int level) { osdLevel = level; }
    void showOSDSLOT(channel* c, int value, int min, int max, const char* text);
    void unShowOSDSLOT();
    void Shellx11EventSLOT(XEvent* e);
    void refreshTVActionSLOT();
    void snapShotSLOT(const char* prefix, int fixed, int width, int height, int format,
                      int quality);
    void startVideoClipSLOT(MOVIE_PARAMS* params);
    void writeVideoClipFrameSLOT();
    void endVideoClipSLOT();

  signals:
    void keyPressedSIGNAL(int key);
    void autoDetectAudioModeSIGNAL(int mode);
    void toggleTVonlySIGNAL();
    void wroteVideoClipFrameSIGNAL(int frames);
    void lostVideoClipFrameSIGNAL(int lost);
    void statVideoClipFrameSIGNAL(double rate);
    void videoClipProblemSIGNAL(const QString& text);

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    void initialise();
    void setOverlayActive(bool on);
    void updateOverlay();
    void placeOverlay(bool refresh);
    bool topLevelMapped();
    QPoint onScreen();
    int computeClips(bool given = false, int x = 0, int y = 0, int w = 0, int h = 0);
    void startRefresh();
    void readMaxSize();
    void showAudioMode(int mode);

    QWidget* parentWidget_;
    Display* dpy;
    std::unique_ptr<xserver> xs;
    std::unique_ptr<v4lxif> device;
    const char* devicePath;
    int frequency, input, norm = -1, brightness = -1000, color = -1, hue = -1000, contrast = -1;
    int maxW = 768, maxH = 576;
    bool capture;
    bool visible = true, needsUpdate = true;
    // Set while postInit waits for the top-level window to be mapped.
    bool initPending = false;
    // No picture before postInit has placed the overlay where the window is.
    bool overlayPlaced = false;
    // The last repaint window: its map and unmap are our own echo.
    unsigned long echoWindow = 0;
    // The clip problem the clip window was told of at the start.
    std::string clipProblemShown;
    int visibility = 0, clipCount = 0, prevClipCount = 0;
    bool smartRefresh = true, refreshEcho = true, shrank = false;
    QTimer refreshTimer;
    int refreshMs = 200;
    bool pseudoColor = false;
    unsigned long colormap = 0;
    int audioMode = 0;
    bool userMute = false;
    QTimer muteTimer;
    int muteDelay = 100;
    QTimer audioTimer;
    bool volumeControl = false;
    bool cursorOn = true;
    QCursor savedCursor;
    bool saverOn = true;
    int saverTimeout = 0, saverInterval = 0, saverBlanking = 0, saverExposures = 0;
    bool dpmsWasOn = false;
    QMenu* popup = nullptr;
    int osdLevel = 0;
    QLabel* label;
    QProgressBar* bar;
    QTimer osdTimer;
    int osdMs = 3000;
    QPixmap title;
    unsigned snapshots = 0;
    bool initialised = false;
    bool recording = false;
    std::unique_ptr<videoClip> clip;
    long rootMaskBefore = 0;
    void (*previousHandler)() = nullptr; // an XErrorHandler
};
