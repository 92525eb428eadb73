// The viewer's main window: the TV picture with menu bar, tool bar, status
// bar, the right-click copies of the menus, the keys and the program list.
#pragma once

#include "channel.h"
#include "menuPair.h"
#include "programKeys.h"
#include "videoModes.h"

#include <KXmlGuiWindow>
#include <QRect>
#include <map>
#include <memory>

class DockWidget;
class KToolBar;
class ctab;
class otab;
class telvTVscan;
class QLCDNumber;
class QToolButton;
class mixer;
class parsecl;
class rcfile;
class statusItems;
struct MOVIE_PARAMS;
class telvTVScreenWidget;
class xserver;
// Repeats Xlib's own typedef so that XEvent can be named here without including Xlib.h, whose
// macros clash with Qt names. C++ accepts the repetition as long as both declarations name the
// same union.
typedef union _XEvent XEvent;

// Parts the window owns alone sit in unique_ptr members and are lent out as plain pointers.
// Several slots only re-emit their argument as a signal of this window, so a listener can connect
// here without knowing the object the value came from.
class telvTVMainWidget : public KXmlGuiWindow {
    Q_OBJECT
  public:
    telvTVMainWidget(parsecl* options, rcfile* settings, mixer* mixerDevice, const char* name);
    // Has to be defined where xserver, ctab, telvTVscan, otab and DockWidget are complete types.
    // They are only forward-declared here, and unique_ptr cannot delete an incomplete type, so an
    // inline body in this header would not compile.
    ~telvTVMainWidget() override;

    // Run once by the application after its windows are shown.
    void startUp();

    // The pointer getters hand out the members as they stand, null included, and pass on no
    // ownership. The menus and the channel list come back by reference, so what a caller changes
    // is the window's own state.
    telvTVScreenWidget* getScreen() const { return screen; }
    menuPair& getProgramMenu() { return programMenu; }
    menuPair& getAudioMenu() { return audioMenu; }
    channelList& getChannels() { return channels; }
    KToolBar* getToolBar() const { return toolBar_; }
    statusItems* getStatusBar() const { return status; }
    QToolButton* toolButton(int id) const;
    QLCDNumber* programNumber() const { return lcd; }
    QMenu* getContextMenu() const { return contextMenu.get(); }
    bool isFullScreen() const { return fullScreen; }
    bool videoModesUsable() const { return modes.usable; }
    // Null as long as no dialog has been stored in the unique_ptr, so a caller must test before
    // use and must not delete what it gets. The same holds for the scanner, the options dialog and
    // the dock icon.
    ctab* channelSetup() const { return setup.get(); }
    telvTVscan* getScanner() const { return scanner.get(); }
    otab* optionsDialog() const { return options_.get(); }
    DockWidget* getDock() const { return dockIcon.get(); }
    bool listWasChanged() const { return listChanged; }

    // The channel files of the list (false and a warning when it fails).
    bool readChannels(const QString& path, bool noHeader);
    bool writeChannels(const QString& path);

    // An X event of the window itself, as the application receives it.
    bool x11Event(XEvent* e);

    // Named items whose check marks and states the slots change.
    enum item {
        // The values count up from 0 and serve as indexes into items[], so itemMute selects
        // items[3]. Giving an entry an explicit value could leave gaps or run past the array.
        itemCapture,
        itemFullScreen,
        itemSetSize,
        itemMute,
        itemAudioAuto,
        itemAudioMono,
        itemAudioStereo,
        itemAudioL1,
        itemAudioL2,
        itemHideToolbar,
        itemHideStatusbar,
        itemHideAll,
        itemHideMouse,
        // Stays last: it equals the number of entries above it, now 13, and sizes items[]. A new
        // item goes before it and the array grows by itself.
        itemCount
    };
    // The index is not checked, so itemCount itself is not a valid argument.
    itemPair& getItem(item i) { return items[i]; }

  public slots:
    // Picture, sound and window size.
    void channelChangedSLOT();
    void audioModeChangedSLOT(int mode);
    void keyPressedSLOT(int key);
    void fullSizeSLOT(int w, int h);
    void sizemenuSLOT(int n);
    void fullScreenSLOT();
    void adjustAspectRatioSLOT();
    void buttonsSLOT(int id);
    void toggleMixerBoxSLOT();
    void toggleChannelBoxSLOT();
    void mousecursorToggleSLOT();
    void captureToggleSLOT();
    void screenShotSLOT();
    void videoClipSLOT();
    void audioAutoSLOT();
    void audioMonoSLOT();
    void audioStereoSLOT();
    void audioL1SLOT();
    void audioL2SLOT();
    // An empty body keeps the slot connectable while a call changes nothing.
    void ircCodesConfigSLOT() {}
    void startVClipSLOT(MOVIE_PARAMS* params);
    void endVClipSLOT();
    void frameVClipSLOT(int n) { emit frameVClipSIGNAL(n); }
    void framelostVClipSLOT(int n) { emit framelostVClipSIGNAL(n); }
    void statVideoClipFrameSLOT(double r) { emit statVideoClipFrameSIGNAL(r); }
    void videoClipProblemSLOT(const QString& t) { emit videoClipProblemSIGNAL(t); }

    // Bars, volume, options.
    void toggleMenuBarSLOT();
    void toggleStatusBarSLOT();
    void toggleToolBarSLOT();
    void toggleTVonlySLOT();
    void volumeUpSLOT();
    void volumeDownSLOT();
    void volumeSLOT(int, int);
    void volMuteChangedSLOT();
    void volMuteChangedExtSLOT(bool);
    void showInfoSLOT();
    void saveRCSLOT();
    void dockSLOT(bool shown);
    void naSLOT();
    void vtxSLOT() {}
    void propertiesSLOT() {}
    void dataReceivedSLOT(int) {}

    // Programs and their files.
    void saveChannelsSLOT();
    void saveChannelsAsSLOT();
    void loadChannelsSLOT();
    void importOSTRELChannelsSLOT();
    void importXAWTVChannelsSLOT();
    void newChannelsSLOT();
    void channelUpSLOT();
    void channelDownSLOT();
    void switchToChannelSLOT(int n);

    // Editing programs, the dialogs and closing.
    void addChannelSLOT();
    void editChannelSLOT();
    void deleteChannelSLOT();
    void copyChannelSLOT();
    void pasteChannelSLOT();
    void setupSLOT();
    void userKeysConfigSLOT();
    void scanChannelsSLOT();
    void closeRequestSLOT();
    void applyTabSLOT();
    void readyScanChannelsSLOT(int found);
    void applyMtabSLOT();
    void cancelMtabSLOT();
    void defaultMtabSLOT();
    void cancelTabSLOT();
    void defaultTabSLOT();

  signals:
    void channelChangedSIGNAL();
    void newChannelListSIGNAL(channelList* list);
    void captureToggleSIGNAL(int on);
    void audioModeChangedSIGNAL(int mode);
    void audioMuteToggledSIGNAL();
    // Right comes before left. Both are int, so a slot that takes them the other way round still
    // compiles and swaps the sides.
    void volumeChangedSIGNAL(int right, int left);
    void volMuteChangedSIGNAL(bool muted);
    void toggleChannelBoxSIGNAL(QPoint* at);
    void toggleMixerBoxSIGNAL();
    void toggleVClipSIGNAL();
    void frameVClipSIGNAL(int n);
    void framelostVClipSIGNAL(int n);
    void statVideoClipFrameSIGNAL(double rate);
    void videoClipProblemSIGNAL(const QString& text);
    void x11EventSIGNAL(XEvent* e);

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void saveProperties(KConfigGroup&) override;
    // Empty on purpose of the interface: a restored session takes nothing from the group it is
    // handed here.
    void readProperties(const KConfigGroup&) override {}

  private:
    void buildToolBar();
    void buildMenus();
    void buildStatusBar();
    void buildChannelSetup();
    void loadSetupPages();
    void updateRects();
    void setTitle(const QString& separator, int mode);
    void checkAudioItem();
    void showSizeField();
    // The room the shown bars take beside the picture. The aspect fix leaves
    // a floating tool bar out.
    int extraWidth() const;
    int extraHeight() const;
    bool toolBarAtSide() const;
    bool toolBarFloats() const;
    int toolBarExtent() const;
    bool shown(const QWidget* w) const;
    void resizeInner(int w, int h);
    // A bar that was never laid out has no size yet: its wish stands in.
    static int barHeight(const QWidget* w);
    static int barWidth(const QWidget* w);

    parsecl* options;
    rcfile* settings;
    mixer* mixerDevice;
    // Members are destroyed from the bottom up, so the icon, the dialogs, the scanner and the
    // context menu go before this one. The base class deletes remaining child widgets only after
    // that; moving a member changes this order.
    std::unique_ptr<xserver> xs;
    videoModes modes;
    std::vector<videoModeSize> modeLines;
    // This and the next three pointers start out null, and their getters return them unchecked.
    telvTVScreenWidget* screen = nullptr;
    KToolBar* toolBar_ = nullptr;
    statusItems* status = nullptr;
    QLCDNumber* lcd = nullptr;
    // toolButton() is const and so cannot use operator[], which would insert a null button for an
    // unknown id.
    std::map<int, QToolButton*> buttons;
    menuPair importMenu, optionsMenu, fileMenu, programMenu, audioMenu, sizeMenu, tvMenu;
    std::unique_ptr<QMenu> contextMenu;
    std::unique_ptr<ctab> setup;
    std::unique_ptr<telvTVscan> scanner;
    std::unique_ptr<otab> options_;
    std::unique_ptr<DockWidget> dockIcon;
    itemPair items[itemCount];
    channelList channels;
    // Null means that nothing has been stored, which keeps an empty clipboard apart from a stored
    // channel with default values.
    std::unique_ptr<channel> clipboard;
    bool clipboardFromCopy = false;
    programKeys typed;
    QRect normalGeometry;
    bool fullScreen = false;
    int capture = 0;
    bool modeSwitched = false;
    bool editMode = false;
    bool listChanged = false;
    bool muteGuard = false;
};
