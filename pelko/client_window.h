// pelko's main window: tool bar, status list, the two panes and the
// message boxes and event pumping that long operations use.
#pragma once

#include "general_settings.h"
#include "listing_model.h"
#include "local_side.h"
#include "site_manager.h"

#include <Xm/Xm.h>
#include <string>
#include <vector>

struct Pane {
    Widget field = nullptr;
    Widget list = nullptr;
    Widget cdButton = nullptr;
    std::vector<FileEntry> entries;
};

struct MainState {
    Pane local;
    Pane remote;
    Widget status = nullptr;
    Widget banner = nullptr;
    Widget mainWindow = nullptr;
    Widget topLevel = nullptr;
    Display* display = nullptr;
    DirState localState;
    DirState remoteState;
    bool connected = false;
    SiteRecord site;
    int siteOrigin = 0;
    Options options;
};

enum IconNumber {
    kIconConnect,
    kIconDisconnect,
    kIconDownload,
    kIconLogo,
    kIconQuit,
    kIconReconnect,
    kIconSiteMgr,
    kIconUpload,
    kIconView,
};

// The window cannot go on without its options file or its working
// directory: these end the program (status 1) with the reason when either
// cannot be had.
void LoadOptionsOrExit(Options& options);
void SaveOptionsOrExit(const Options& options);
std::string CurrentDirOrExit();

// Window size for a screen: 900x600, or 90 % of a side that is too small.
void MainWindowSize(int screenWidth, int screenHeight, int& width, int& height);

// A compound string of the text in the default font, for labels and lists.
XmString Compound(const char* text);
void ShowStatus(MainState& state, const std::string& text);
void ErrorDialog(Widget w, const char* text);
void InfoDialog(Widget w, const char* text);
Widget WarningDialog(Widget w, const char* text);
Widget DialogParent(Widget w);
void Repaint(MainState& state);
void PumpEvents(MainState& state);
void BusyCursor(MainState& state, bool on);
Pixmap LoadIcon(MainState& state, int number, Widget w);
void BuildMainWindow(MainState& state);
void SetDirField(Widget field, const std::string& text);

void ClearPane(Pane& pane);
// The pane's rows again from its kept entries, in the fonts and widths the
// options now ask for.
void RebuildRows(MainState& state, Pane& pane);
void BuildListRows(const std::vector<FileEntry>& entries, Widget list, bool largeFont, bool noCrop);
void RefreshLocal(MainState& state, const std::string& path);
void RefreshRemote(MainState& state);
Widget ViewDialog(MainState& state);
bool LoadTextView(Widget text, FILE* file);
bool LoadTextView(Widget text, const std::string& path);
void ShowMessages(MainState& state, FILE* file);

void BuildMenus(Widget mainWindow, MainState& state);

// One entry of a menu table; a table ends with an entry without a label.
struct MenuItem {
    const char* label; // also the widget's name
    WidgetClass* widgetClass;
    char mnemonic; // 0 for none
    const char* accelerator;
    const char* acceleratorText;
    XtCallbackProc callback;
    XtPointer clientData;
    const MenuItem* subItems;
};
// kind: XmMENU_PULLDOWN, XmMENU_POPUP or XmMENU_OPTION; the popup menu for a
// popup, else the cascade button or option menu; none for another kind.
Widget BuildMenu(Widget parent, int kind, const char* title, char mnemonic, bool tearOff,
                 const MenuItem* items);
void BuildPopupMenu(MainState& state);

int PelkoMain(int argc, char** argv);
// The one main state, for callbacks that get no client data.
MainState* TheState();
