// pelko's main window and its panes: start-up, tool bar, status list, pane
// callbacks, message boxes and the event pumping of long operations.
#include "client_window.h"

#include "connect_url.h"
#include "file_operations.h"
#include "ftp_engine.h"
#include "icons.h"
#include "site_manager_dialogs.h"
#include "transfer_queue.h"

#include <X11/cursorfont.h>
#include <X11/xpm.h>
#include <Xm/CascadeB.h>
#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MainW.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/SelectioB.h>
#include <Xm/Separator.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/ToggleBG.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

const char* const kBannerText = "pelko v1.0.4 -- an FTP client for X, by the Zarn developers";

String kFallbackResources[] = {
    const_cast<char*>("*fontList: fixed,-*-courier-medium-r-*--*-180-*=LG_LIST_TAG,fixed,"
                      "-*-courier-medium-r-*--*-120-*=SM_LIST_TAG"),
    const_cast<char*>("*background: gray"), const_cast<char*>("*foreground: black"), nullptr};

// Set by PelkoMain before the widgets are built. Callbacks whose client data already carries an
// action number or a SortChoice reach the window through it.
MainState* theState = nullptr;

// The icon number travels inside the client-data pointer and is cast back here, so it must match
// one of the kIcon constants; other values do nothing. Quit disconnects first, since std::exit
// does not return to the main loop.
void ToolAction(Widget w, XtPointer data, XtPointer) {
    MainState& state = *theState;
    switch (int(reinterpret_cast<std::intptr_t>(data))) {
    case kIconConnect:
        QuickConnect(state);
        break;
    case kIconDisconnect:
        Disconnect(state);
        break;
    case kIconReconnect:
        Reconnect(w, state, true);
        break;
    case kIconDownload:
        DownloadSelection(state);
        break;
    case kIconUpload:
        UploadSelection(state);
        break;
    case kIconSiteMgr:
        SiteManager(state);
        break;
    case kIconView:
        ViewFile(state, true);
        break;
    case kIconQuit:
        Disconnect(state);
        std::exit(0);
    default:
        break;
    }
}

// Buttons are chained from left to right: the first, with no previous, is attached to the form and
// the others to their left neighbour. The icon is set in a second step because LoadIcon needs the
// finished button to read its background colour.
Widget ToolButton(MainState& state, Widget parent, Widget previous, int icon, int offset) {
    Widget b =
        XtVaCreateManagedWidget("label", xmPushButtonWidgetClass, parent, XmNlabelType, XmPIXMAP,
                                XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                XmNleftAttachment, previous ? XmATTACH_WIDGET : XmATTACH_FORM,
                                XmNleftWidget, previous, XmNleftOffset, offset, nullptr);
    Pixmap p = LoadIcon(state, icon, b);
    XtVaSetValues(b, XmNlabelPixmap, p, nullptr);
    return b;
}

void BuildToolbar(MainState& state, Widget toolbar) {
    static const int kOrder[] = {kIconSiteMgr,  kIconConnect, kIconDisconnect, kIconReconnect,
                                 kIconDownload, kIconUpload,  kIconView,       kIconQuit};
    Widget previous = nullptr;
    // The bound 8 is the length of kOrder and must change with it. Positions 4 and 7, Download and
    // Quit, get a 30-pixel gap that sets the connection, transfer and quit buttons apart.
    for (int i = 0; i < 8; ++i) {
        int offset = (i == 4 || i == 7) ? 30 : 0;
        previous = ToolButton(state, toolbar, previous, kOrder[i], offset);
        XtAddCallback(previous, XmNactivateCallback, ToolAction,
                      reinterpret_cast<XtPointer>(std::intptr_t(kOrder[i])));
    }
}

// Undoes a selection as soon as it is made, so the status list works as a plain log.
void StatusSelected(Widget w, XtPointer, XtPointer) {
    XmListDeselectAllItems(w);
}

void BuildStatusArea(MainState& state, Widget form, Widget toolbar) {
    Widget logo = XtVaCreateManagedWidget("label", xmLabelWidgetClass, form, XmNlabelType, XmPIXMAP,
                                          XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, toolbar,
                                          XmNrightAttachment, XmATTACH_FORM, nullptr);
    Pixmap p = LoadIcon(state, kIconLogo, logo);
    XtVaSetValues(logo, XmNlabelPixmap, p, nullptr);
    // The logo pixmap serves twice, as the label in the window and as the window manager's icon,
    // so it must not be freed while the window exists.
    XtVaSetValues(state.topLevel, XmNiconPixmap, p, nullptr);
    XtVaCreateManagedWidget("pelko", xmLabelWidgetClass, form, XmNalignment, XmALIGNMENT_CENTER,
                            XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, logo,
                            XmNleftAttachment, XmATTACH_OPPOSITE_WIDGET, XmNleftWidget, logo,
                            XmNrightAttachment, XmATTACH_FORM, nullptr);
    Arg args[8];
    int n = 0;
    XtSetArg(args[n], XmNvisibleItemCount, 4), ++n;
    XtSetArg(args[n], XmNhighlightOnEnter, False), ++n;
    XtSetArg(args[n], XmNtraversalOn, False), ++n;
    state.status = XmCreateScrolledList(form, const_cast<char*>("status"), args, n);
    // XmCreateScrolledList returns the list, but the form lays out its parent, the scrolled
    // window, so the attachments belong on XtParent. BuildPane and ViewDialog follow the same
    // rule.
    XtVaSetValues(XtParent(state.status), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, toolbar,
                  XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_WIDGET,
                  XmNrightWidget, logo, nullptr);
    XtAddCallback(state.status, XmNbrowseSelectionCallback, StatusSelected, nullptr);
    XtAddCallback(state.status, XmNsingleSelectionCallback, StatusSelected, nullptr);
    XtManageChild(state.status);
}

// The directory field takes the left 90 percent of the top row and the CD button the rest, with
// its bottom edge tied to the field's so that their heights agree. The constant size policy keeps
// the list from growing with its longest row, and extended selection lets several files be marked
// for one operation.
void BuildPane(Pane& pane, Widget form) {
    pane.field = XtVaCreateManagedWidget(
        "cwd", xmTextFieldWidgetClass, form, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment,
        XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 90, nullptr);
    pane.cdButton =
        XtVaCreateManagedWidget("CD...", xmPushButtonWidgetClass, form, XmNtopAttachment,
                                XmATTACH_FORM, XmNbottomAttachment, XmATTACH_OPPOSITE_WIDGET,
                                XmNbottomWidget, pane.field, XmNleftAttachment, XmATTACH_POSITION,
                                XmNleftPosition, 90, XmNrightAttachment, XmATTACH_FORM, nullptr);
    Arg args[4];
    int n = 0;
    XtSetArg(args[n], XmNvisibleItemCount, 25), ++n;
    XtSetArg(args[n], XmNselectionPolicy, XmEXTENDED_SELECT), ++n;
    XtSetArg(args[n], XmNlistSizePolicy, XmCONSTANT), ++n;
    pane.list = XmCreateScrolledList(form, const_cast<char*>("dirlist"), args, n);
    XtVaSetValues(XtParent(pane.list), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, pane.field,
                  XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                  XmNbottomAttachment, XmATTACH_FORM, nullptr);
    XtManageChild(pane.list);
}

// XmTextFieldGetString returns an allocated copy that the caller must release with XtFree, so it
// is turned into a std::string here.
std::string FieldText(Widget field) {
    char* text = XmTextFieldGetString(field);
    std::string s = text ? text : "";
    XtFree(text);
    return s;
}

// Shared by Return and by loss of focus. A path that differs from the process directory is entered
// and listed; an unchanged one is listed again for Return alone, so moving the focus away costs no
// refresh. The field is rewritten at the end in either case, which replaces a refused or relative
// path by the real directory.
void LocalFieldChanged(MainState& state, bool byReturn) {
    std::string text = FieldText(state.local.field);
    if (text != CurrentDirOrExit()) {
        if (ChangeLocalDir(text))
            RefreshLocal(state, CurrentDirOrExit());
        else
            ErrorDialog(state.local.field, "Cannot change to specified directory!");
    } else if (byReturn) {
        RefreshLocal(state, text);
    }
    SetDirField(state.local.field, CurrentDirOrExit());
}

void LocalFieldActivate(Widget, XtPointer data, XtPointer) {
    LocalFieldChanged(*static_cast<MainState*>(data), true);
}

void LocalFieldLosingFocus(Widget, XtPointer data, XtPointer) {
    LocalFieldChanged(*static_cast<MainState*>(data), false);
}

// A refused directory leaves the dialog open so that the user can correct it. The directory is
// read back after the change because the typed text may be relative. The callback widget is the
// box inside a dialog shell, so its parent is destroyed to remove both.
void FileDialogOk(Widget dialog, XtPointer data, XtPointer call) {
    auto& state = *static_cast<MainState*>(data);
    auto* cbs = static_cast<XmFileSelectionBoxCallbackStruct*>(call);
    char* text = nullptr;
    XmStringGetLtoR(cbs->value, const_cast<char*>(XmFONTLIST_DEFAULT_TAG), &text);
    std::string dir = text ? text : "";
    XtFree(text);
    if (!ChangeLocalDir(dir)) {
        ErrorDialog(dialog, "Cannot change to specified directory!");
        return;
    }
    std::string now = CurrentDirOrExit();
    SetDirField(state.local.field, now);
    XtDestroyWidget(XtParent(dialog));
    RefreshLocal(state, now);
}

void FileDialogCancel(Widget dialog, XtPointer, XtPointer) {
    XtDestroyWidget(XtParent(dialog));
}

void LocalCdButton(Widget, XtPointer data, XtPointer) {
    auto& state = *static_cast<MainState*>(data);
    Arg args[1];
    XtSetArg(args[0], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    Widget box =
        XmCreateFileSelectionDialog(state.mainWindow, const_cast<char*>("filesb"), args, 1);
    // The dialog is used to pick a directory, so the file list and its label are greyed out.
    XtSetSensitive(XmFileSelectionBoxGetChild(box, XmDIALOG_LIST), False);
    XtSetSensitive(XmFileSelectionBoxGetChild(box, XmDIALOG_LIST_LABEL), False);
    XtAddCallback(box, XmNokCallback, FileDialogOk, &state);
    XtAddCallback(box, XmNcancelCallback, FileDialogCancel, nullptr);
    XtManageChild(box);
}

void LocalDoubleClick(Widget, XtPointer data, XtPointer call) {
    auto& state = *static_cast<MainState*>(data);
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    // Motif counts rows from 1. The unsigned cast turns a position of 0 into a huge index, which
    // the bounds check then rejects along with rows that have no entry.
    std::size_t index = std::size_t(cbs->item_position - 1);
    if (index >= state.local.entries.size()) return;
    const FileEntry& e = state.local.entries[index];
    std::int64_t size = 0;
    // A link is treated as a directory unless StatEntry returns 1 for it. e refers into
    // local.entries, which RefreshLocal replaces, so it must not be used after the refresh.
    if (e.isDir || (e.isLink && StatEntry(e.name, CurrentDirOrExit(), size) != 1)) {
        std::string name = e.name;
        if (ChangeLocalDir(name)) {
            std::string now = CurrentDirOrExit();
            SetDirField(state.local.field, now);
            RefreshLocal(state, now);
        } else {
            ErrorDialog(state.local.list, "Cannot change to specified directory!");
        }
        return;
    }
    ViewFile(state, false);
}

// Enters a directory or opens a file in the viewer. The listing does not say where a link leads,
// so a link whose size the server will not give is treated as a directory. Each way out has to
// switch the busy cursor off again.
void RemoteDoubleClick(Widget, XtPointer data, XtPointer call) {
    auto& state = *static_cast<MainState*>(data);
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    std::size_t index = std::size_t(cbs->item_position - 1);
    if (index >= state.remote.entries.size()) return;
    // Copied, not referenced, so the entry stays valid however the pane changes during the server
    // calls.
    FileEntry e = state.remote.entries[index];
    BusyCursor(state, true);
    std::int64_t size = 0;
    if (e.isDir || (e.isLink && !FtpSize(e.name, size))) {
        if (!FtpCwd(e.name)) {
            BusyCursor(state, false);
            ErrorDialog(state.remote.list, "Could not change to specified directory!");
            return;
        }
        // Comes before the field is set, because the field shows state.site.directory and the
        // server's own name for the directory may differ from the entry's.
        FtpPwd(state.site);
        SetDirField(state.remote.field, state.site.directory);
        BusyCursor(state, false);
        RefreshRemote(state);
        return;
    }
    BusyCursor(state, false);
    ViewFile(state, true);
}

// The remote twin of LocalFieldChanged: the text is compared with state.site.directory instead of
// the process directory. Without a connection it returns at once and leaves what was typed. After
// a refused change the field goes back to the last known directory.
void RemoteFieldChanged(MainState& state, bool byReturn) {
    if (!state.connected) return;
    std::string text = FieldText(state.remote.field);
    if (text != state.site.directory) {
        if (FtpCwd(text)) {
            FtpPwd(state.site);
            RefreshRemote(state);
        } else {
            ErrorDialog(state.remote.field, "Cannot change to specified remote directory!");
        }
    } else if (byReturn) {
        RefreshRemote(state);
    }
    SetDirField(state.remote.field, state.site.directory);
}

void RemoteFieldActivate(Widget, XtPointer data, XtPointer) {
    RemoteFieldChanged(*static_cast<MainState*>(data), true);
}

void RemoteFieldLosingFocus(Widget, XtPointer data, XtPointer) {
    RemoteFieldChanged(*static_cast<MainState*>(data), false);
}

// The typed text is copied out before the dialog is destroyed. Since the prompt is on its way out
// by then, a failure is reported over the main window, and the user has to open the prompt again
// to retry.
void RemoteCdOk(Widget dialog, XtPointer data, XtPointer call) {
    auto& state = *static_cast<MainState*>(data);
    auto* cbs = static_cast<XmSelectionBoxCallbackStruct*>(call);
    char* text = nullptr;
    XmStringGetLtoR(cbs->value, const_cast<char*>(XmFONTLIST_DEFAULT_TAG), &text);
    std::string dir = text ? text : "";
    XtFree(text);
    XtDestroyWidget(dialog);
    if (FtpCwd(dir)) {
        FtpPwd(state.site);
        SetDirField(state.remote.field, state.site.directory);
        RefreshRemote(state);
    } else {
        ErrorDialog(state.mainWindow, "Could not change to specified directory!");
    }
}

void RemoteCdButton(Widget, XtPointer data, XtPointer) {
    auto& state = *static_cast<MainState*>(data);
    if (!state.connected) {
        ErrorDialog(state.mainWindow, "You must first connect to a site.");
        return;
    }
    Arg args[2];
    XmString label = Compound("Enter directory:");
    XtSetArg(args[0], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    XtSetArg(args[1], XmNselectionLabelString, label);
    Widget box =
        XmCreatePromptDialog(DialogParent(state.mainWindow), const_cast<char*>("CD"), args, 2);
    // The widget keeps its own copy of the label, so this one can be released right after
    // creation; other XmStrings in these dialogs are handled the same way.
    XmStringFree(label);
    XtUnmanageChild(XmSelectionBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    XtAddCallback(box, XmNokCallback, RemoteCdOk, &state);
    XtAddCallback(
        box, XmNcancelCallback, [](Widget b, XtPointer, XtPointer) { XtDestroyWidget(b); },
        nullptr);
    XtManageChild(box);
}

// Needs the widgets from BuildMainWindow. They keep the address of state for their lifetime, which
// is why PelkoMain holds it in a static.
void AddPaneCallbacks(MainState& state) {
    XtAddCallback(state.remote.field, XmNactivateCallback, RemoteFieldActivate, &state);
    XtAddCallback(state.remote.field, XmNlosingFocusCallback, RemoteFieldLosingFocus, &state);
    XtAddCallback(state.remote.cdButton, XmNactivateCallback, RemoteCdButton, &state);
    XtAddCallback(state.remote.list, XmNdefaultActionCallback, RemoteDoubleClick, &state);
    XtAddCallback(state.local.field, XmNactivateCallback, LocalFieldActivate, &state);
    XtAddCallback(state.local.field, XmNlosingFocusCallback, LocalFieldLosingFocus, &state);
    XtAddCallback(state.local.cdButton, XmNactivateCallback, LocalCdButton, &state);
    XtAddCallback(state.local.list, XmNdefaultActionCallback, LocalDoubleClick, &state);
}

// Returns the box unmanaged, so the caller can still change labels, buttons and callbacks before
// it appears. The parent is the window shell above w rather than w itself.
Widget MessageBox(Widget w, const char* name, unsigned char type, const char* text) {
    Arg args[3];
    int n = 0;
    XmString message = Compound(text);
    XtSetArg(args[n], XmNmessageString, message), ++n;
    XtSetArg(args[n], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL), ++n;
    XtSetArg(args[n], XmNdialogType, type), ++n;
    Widget box = XmCreateMessageDialog(DialogParent(w), const_cast<char*>(name), args, n);
    XmStringFree(message);
    return box;
}

// The one button left is Cancel, relabelled "OK", while the real OK and Help are hidden. That is
// why the closing code hangs on XmNcancelCallback. The call returns as soon as the box is up and
// does not wait for the user.
void OneButtonBox(Widget w, unsigned char type, const char* text) {
    Widget box = MessageBox(w, "error", type, text);
    XmString ok = Compound("OK");
    XtVaSetValues(box, XmNcancelLabelString, ok, nullptr);
    XmStringFree(ok);
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    XtAddCallback(
        box, XmNcancelCallback, [](Widget b, XtPointer, XtPointer) { XtDestroyWidget(b); },
        nullptr);
    XtManageChild(box);
}

[[noreturn]] void OptionsFailure(const std::string& error) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
}

void IconFailure() {
    std::fprintf(stderr, "\nAn icon could not be loaded.\n\n");
    std::exit(1);
}

} // namespace

void LoadOptionsOrExit(Options& options) {
    std::string error;
    if (!LoadOptions(options, error)) OptionsFailure(error);
}

void SaveOptionsOrExit(const Options& options) {
    std::string error;
    if (!SaveOptions(options, error)) OptionsFailure(error);
}

// The process working directory is the one record of where the local pane stands, so it is asked
// for afresh instead of being kept in MainState.
std::string CurrentDirOrExit() {
    auto dir = CurrentDir();
    if (!dir) {
        std::printf("buffer overflow getting current working dir\n");
        std::exit(1);
    }
    return *dir;
}

// The caller owns the result and must release it with XmStringFree.
XmString Compound(const char* text) {
    return XmStringCreateLocalized(const_cast<char*>(text));
}

// Small screens get 90 percent of their size, in whole pixels, and larger ones a fixed 900 x 600.
// The two sides are decided separately: 640 x 480 gives 576 x 432, and 1024 x 480 gives 900 x 432.
void MainWindowSize(int screenWidth, int screenHeight, int& width, int& height) {
    width = screenWidth <= 899 ? screenWidth * 9 / 10 : 900;
    height = screenHeight <= 599 ? screenHeight * 9 / 10 : 600;
}

// Keeps the text up to the first line break, since a list row shows one line; without a break the
// whole text is used. Position 0 means the end of the list in both list calls, so the new row is
// appended and scrolled into view.
void ShowStatus(MainState& state, const std::string& text) {
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    XmString s = Compound(line.c_str());
    XmListAddItemUnselected(state.status, s, 0);
    XmStringFree(s);
    XmListSetBottomPos(state.status, 0);
}

void ErrorDialog(Widget w, const char* text) {
    OneButtonBox(w, XmDIALOG_ERROR, text);
}

void InfoDialog(Widget w, const char* text) {
    OneButtonBox(w, XmDIALOG_INFORMATION, text);
}

// Yes is the OK button and No the Cancel button, and No is the default, so a bare Return declines.
// The box comes back unmanaged and without callbacks: the caller adds them, shows it and destroys
// it.
Widget WarningDialog(Widget w, const char* text) {
    Widget box = MessageBox(w, "Warning", XmDIALOG_WARNING, text);
    XmString yes = Compound("Yes");
    XmString no = Compound("No");
    XtVaSetValues(box, XmNokLabelString, yes, XmNcancelLabelString, no, XmNdefaultButtonType,
                  XmDIALOG_CANCEL_BUTTON, nullptr);
    XmStringFree(yes);
    XmStringFree(no);
    return box;
}

// Climbs from w, itself included, to the nearest shell that talks to the window manager. The
// result is null if there is none on the way up.
Widget DialogParent(Widget w) {
    while (w && !XtIsWMShell(w))
        w = XtParent(w);
    return w;
}

// Redraws the window while a long operation keeps the main loop from running. Exposure events
// alone are taken from the queue; clicks and keys stay there, so no second command can start in
// the middle of the first. XCheckMaskEvent does not wait, so the loop ends when no such event is
// left.
void Repaint(MainState& state) {
    XFlush(state.display);
    XEvent event;
    while (XCheckMaskEvent(state.display, ExposureMask, &event))
        XtDispatchEvent(&event);
}

// Unlike Repaint it also delivers keys, buttons and pointer motion, so a dialog can be used during
// a long operation. Callbacks may therefore run before this returns, and a caller must expect
// state to have changed.
void PumpEvents(MainState& state) {
    Repaint(state);
    XEvent event;
    long mask =
        KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask;
    while (XCheckMaskEvent(state.display, mask, &event))
        XtDispatchEvent(&event);
}

// The watch cursor is made on first use and kept. Calls do not nest: one "off" restores the
// pointer however many "on" calls came before, so a function that ends with "off" also ends its
// caller's busy state. Before the window is realized there is nothing to set. The flush makes the
// change visible before the caller starts to block.
void BusyCursor(MainState& state, bool on) {
    static Cursor watch = None;
    Window w = XtWindow(state.topLevel);
    if (!w) return;
    if (on) {
        if (watch == None) watch = XCreateFontCursor(state.display, XC_watch);
        XDefineCursor(state.display, w, watch);
    } else {
        XUndefineCursor(state.display, w);
    }
    XFlush(state.display);
}

// Returns a pixmap for one entry of kIcons, or ends the program if it cannot. With PELKO_ICON_DIR
// set, the file from that directory is used and a failure there is final; otherwise the built-in
// version with many colours is tried first and the one with few colours next.
Pixmap LoadIcon(MainState& state, int number, Widget w) {
    if (number < 0 || number >= kIconCount) IconFailure();
    const IconData& icon = kIcons[number];
    Pixel background = 0;
    XtVaGetValues(w, XmNbackground, &background, nullptr);
    // Maps the transparent colour "none" to the widget's own background, so the icon blends in.
    // The pixmap is thus tied to the colour w had at the time of loading.
    XpmColorSymbol none = {nullptr, const_cast<char*>("none"), background};
    XpmAttributes attributes{};
    attributes.valuemask = XpmColorSymbols | XpmCloseness;
    attributes.colorsymbols = &none;
    attributes.numsymbols = 1;
    // Lets the library settle for a colour within this distance when the exact one cannot be
    // allocated, as on a display with a full colour map.
    attributes.closeness = 40000;
    Display* d = state.display;
    Window root = RootWindowOfScreen(XtScreen(w));
    Pixmap pixmap = None;
    if (const char* dir = std::getenv("PELKO_ICON_DIR")) {
        std::string path = std::string(dir) + "/" + icon.fileName;
        if (XpmReadFileToPixmap(d, root, const_cast<char*>(path.c_str()), &pixmap, nullptr,
                                &attributes) != XpmSuccess) {
            std::fprintf(stderr, "\nusing your setting of PELKO_ICON_DIR\n\ncould not open %s\n",
                         path.c_str());
            IconFailure();
        }
        return pixmap;
    }
    if (XpmCreatePixmapFromData(d, root, const_cast<char**>(icon.many), &pixmap, nullptr,
                                &attributes) == XpmSuccess)
        return pixmap;
    if (XpmCreatePixmapFromData(d, root, const_cast<char**>(icon.few), &pixmap, nullptr,
                                &attributes) == XpmSuccess)
        return pixmap;
    IconFailure();
    return None;
}

// The cursor goes to the end so that a path longer than the field shows its last part, the
// directory itself.
void SetDirField(Widget field, const std::string& text) {
    XmTextFieldSetString(field, const_cast<char*>(text.c_str()));
    XmTextFieldSetInsertionPosition(field, XmTextPosition(text.size()));
}

// The tool bar and status area must exist before the panes, which hang below the status list and
// share the width at the 50 percent mark. The main window is then told which child is the work
// area and which, the banner, is the command area that PelkoMain placed at the bottom.
void BuildMainWindow(MainState& state) {
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, state.mainWindow, nullptr);
    Widget toolbar = XtVaCreateManagedWidget("toolbar", xmFormWidgetClass, form, XmNtopAttachment,
                                             XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                             XmNrightAttachment, XmATTACH_FORM, nullptr);
    BuildToolbar(state, toolbar);
    BuildStatusArea(state, form, toolbar);
    // The scrolled window around the status list, which is the form's child and so the one the
    // panes can attach to.
    Widget under = XtParent(state.status);
    Widget lform = XtVaCreateManagedWidget(
        "lform", xmFormWidgetClass, form, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_POSITION, XmNrightPosition, 50, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
        under, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget rform = XtVaCreateManagedWidget(
        "rform", xmFormWidgetClass, form, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 50,
        XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, under,
        XmNbottomAttachment, XmATTACH_FORM, nullptr);
    BuildPane(state.local, lform);
    BuildPane(state.remote, rform);
    state.banner =
        XtVaCreateManagedWidget(kBannerText, xmLabelWidgetClass, state.mainWindow, nullptr);
    XtVaSetValues(state.mainWindow, XmNcommandWindow, state.banner, XmNworkWindow, form, nullptr);
}

// Rows and entries go together: the double-click handlers use the row position as an index into
// entries, so the two must keep the same length and order.
void ClearPane(Pane& pane) {
    XmListDeleteAllItems(pane.list);
    pane.entries.clear();
}

// Redraws the rows from the entries already held, for a changed order or font, without reading the
// directory again.
void RebuildRows(MainState& state, Pane& pane) {
    XmListDeleteAllItems(pane.list);
    BuildListRows(pane.entries, pane.list, state.options.flags & kOptLargeFont,
                  state.options.flags & kOptNoCrop);
}

// Appends to the list, so callers clear it first. The rows are handed over in one call, which
// spares the list a redraw per row, and the list copies them, so the strings are freed here. The
// tag selects the large or small font by its name in the fontList resource, so the two must agree.
void BuildListRows(const std::vector<FileEntry>& entries, Widget list, bool largeFont,
                   bool noCrop) {
    if (entries.empty()) return;
    std::vector<XmString> items;
    items.reserve(entries.size());
    const char* tag = largeFont ? "LG_LIST_TAG" : "SM_LIST_TAG";
    for (const FileEntry& e : entries) {
        std::string row = ListRowText(e, noCrop);
        items.push_back(XmStringCreate(const_cast<char*>(row.c_str()), const_cast<char*>(tag)));
    }
    XmListAddItemsUnselected(list, items.data(), int(items.size()), 0);
    for (XmString s : items)
        XmStringFree(s);
}

// Reads and shows a local directory with the current sorting and hiding rules. The pane is emptied
// before the reading, and a directory that cannot be listed ends the program.
void RefreshLocal(MainState& state, const std::string& path) {
    ClearPane(state.local);
    auto entries = ListDir(path, state.localState);
    if (!entries) {
        std::printf("files is null!\n");
        std::exit(1);
    }
    state.local.entries = std::move(*entries);
    BuildListRows(state.local.entries, state.local.list, state.options.flags & kOptLargeFont,
                  state.options.flags & kOptNoCrop);
}

// Lists the server's current directory, ".", so a change of directory must come first. The pane is
// cleared before the transfer and stays empty if no listing arrives, with the reason, if there is
// one, in the status list. Sorting must be 0 or 2 and order 0 or 1; other values skip the request
// to the server.
void RefreshRemote(MainState& state) {
    BusyCursor(state, true);
    if (!state.remote.entries.empty()) ClearPane(state.remote);
    std::optional<std::vector<FileEntry>> entries;
    const DirState& dirs = state.remoteState;
    if (dirs.sorting != 0 && dirs.sorting != 2) {
        std::printf("undefined dirstate sorting\n");
    } else if (dirs.order == 0 || dirs.order == 1) {
        std::string failure;
        entries = ReadRemoteListing(state.site.systemType, dirs.hideDotFiles != 0, ".", &failure);
        if (entries) SortEntries(*entries, SortMode(dirs.sorting, dirs.order));
        if (!failure.empty()) ShowStatus(state, failure);
    }
    if (!entries) {
        std::printf("remote files is null!\n");
    } else {
        // The clearing at the top is skipped when there were no entries, so the rows are deleted
        // here in any case before new ones are appended.
        XmListDeleteAllItems(state.remote.list);
        state.remote.entries = std::move(*entries);
        BuildListRows(state.remote.entries, state.remote.list, state.options.flags & kOptLargeFont,
                      state.options.flags & kOptNoCrop);
    }
    BusyCursor(state, false);
}

// Builds the viewer but leaves it unmanaged, so the caller can fill it before it is seen. The text
// widget is handed over in XmNuserData, where ShowMessages picks it up. OK destroys the shell, two
// levels above the button.
Widget ViewDialog(MainState& state) {
    Widget dialog = XmCreateFormDialog(state.mainWindow, const_cast<char*>("View"), nullptr, 0);
    Widget ok = XtVaCreateManagedWidget(
        "OK", xmPushButtonWidgetClass, dialog, XmNleftAttachment, XmATTACH_POSITION,
        XmNleftPosition, 40, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 60,
        XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 20, nullptr);
    Arg args[9];
    int n = 0;
    XtSetArg(args[n], XmNrows, 24), ++n;
    XtSetArg(args[n], XmNcolumns, 80), ++n;
    XtSetArg(args[n], XmNeditable, False), ++n;
    XtSetArg(args[n], XmNeditMode, XmMULTI_LINE_EDIT), ++n;
    XtSetArg(args[n], XmNcursorPositionVisible, False), ++n;
    Widget text = XmCreateScrolledText(dialog, const_cast<char*>("text_w"), args, n);
    XtVaSetValues(XtParent(text), XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                  XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_WIDGET,
                  XmNbottomWidget, ok, XmNbottomOffset, 20, nullptr);
    XtManageChild(text);
    XtAddCallback(
        ok, XmNactivateCallback,
        [](Widget b, XtPointer, XtPointer) { XtDestroyWidget(XtParent(XtParent(b))); }, nullptr);
    XtVaSetValues(dialog, XmNuserData, text, nullptr);
    return dialog;
}

bool LoadTextView(Widget text, const std::string& path) {
    std::int64_t size = 0;
    if (StatEntry(path, CurrentDirOrExit(), size) == 0) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // Calls the overload for open files, which leaves the file open; the one opened here is closed
    // whatever the result.
    bool ok = LoadTextView(text, file);
    std::fclose(file);
    return ok;
}

// Measures the file by seeking to its end, so it needs one that can seek; a pipe gives false.
// Reading starts from the beginning wherever the caller had left the position. A short read cuts
// the buffer to what arrived, and an empty file counts as success with empty text.
bool LoadTextView(Widget text, FILE* file) {
    if (!file || std::fseek(file, 0, SEEK_END) != 0) return false;
    long size = std::ftell(file);
    std::rewind(file);
    if (size < 0) return false;
    std::string buffer(std::size_t(size), '\0');
    std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    buffer.resize(got);
    XmTextSetString(text, buffer.data());
    return true;
}

// Shows the dialog once its text is loaded; on failure the unseen dialog is destroyed with its
// shell. The file stays open and belongs to the caller.
void ShowMessages(MainState& state, FILE* file) {
    Widget dialog = ViewDialog(state);
    Widget text = nullptr;
    XtVaGetValues(dialog, XmNuserData, &text, nullptr);
    if (LoadTextView(text, file))
        XtManageChild(dialog);
    else
        XtDestroyWidget(XtParent(dialog));
}

MainState* TheState() {
    return theState;
}

// Sets the window up in an order that matters. The widgets exist before callbacks are added, and
// the options are loaded before the first listing, because font, cropping and the hiding of dot
// files depend on them. The window is then shown, and after that the network may be used. The
// state is static because widgets and the wait hook keep its address.
int PelkoMain(int argc, char** argv) {
    static MainState state;
    theState = &state;
    XtAppContext app;
    char* appClass = argv[0];
    state.topLevel =
        XtVaAppInitialize(&app, appClass, nullptr, 0, &argc, argv, kFallbackResources, nullptr);
    state.display = XtDisplay(state.topLevel);
    Screen* screen = XtScreen(state.topLevel);
    int width = 0, height = 0;
    MainWindowSize(WidthOfScreen(screen), HeightOfScreen(screen), width, height);
    state.mainWindow = XtVaCreateWidget("main_w", xmMainWindowWidgetClass, state.topLevel, XmNwidth,
                                        width, XmNheight, height, XmNcommandWindowLocation,
                                        XmCOMMAND_BELOW_WORKSPACE, nullptr);
    BuildMainWindow(state);
    BuildMenus(state.mainWindow, state);
    AddPaneCallbacks(state);
    LoadOptionsOrExit(state.options);
    state.localState.hideDotFiles = (state.options.flags & kOptHideLocalDot) ? 1 : 0;
    state.remoteState.hideDotFiles = (state.options.flags & kOptHideRemoteDot) ? 1 : 0;
    std::string cwd = CurrentDirOrExit();
    SetDirField(state.local.field, cwd);
    RefreshLocal(state, cwd);
    XtManageChild(state.mainWindow);
    XtRealizeWidget(state.topLevel);
    // Every network wait of the window's own repaints it meanwhile.
    FtpSetWaitHook([](void* data) { Repaint(*static_cast<MainState*>(data)); }, &state);
    // XtVaAppInitialize has taken the toolkit's own options out of argv, so what is left in
    // argv[1] is the user's address. It is opened after the window is realized, so that progress
    // and errors can be seen.
    if (argc > 1) StartUrl(state, argv[1]);
    XtAppMainLoop(app);
    return 0;
}

// Menus and the file-operation dialogs.
namespace {

// The numbers travel as client data to MenuCallback. They start well above 0 because an Entry with
// action 0 is a separator.
enum MenuAction {
    kMenuConnect = 100,
    kMenuReconnect,
    kMenuDisconnect,
    kMenuExit,
    kMenuDownload,
    kMenuUpload,
    kMenuLocalMkdir,
    kMenuLocalDelete,
    kMenuLocalRename,
    kMenuRemoteMkdir,
    kMenuRemoteDelete,
    kMenuRemoteRename,
    kMenuSite,
    kMenuSiteManager,
    kMenuLocalView,
    kMenuRemoteView,
    kMenuSettings,
};

// Shared by the menu bar and the popup menu, so an action behaves the same from either. The false
// or true passed on picks the local or the remote side.
void MenuCallback(Widget w, XtPointer data, XtPointer) {
    MainState& state = *theState;
    switch (int(reinterpret_cast<std::intptr_t>(data))) {
    case kMenuConnect:
        QuickConnect(state);
        break;
    case kMenuReconnect:
        Reconnect(w, state, true);
        break;
    case kMenuDisconnect:
        Disconnect(state);
        break;
    case kMenuExit:
        Disconnect(state);
        std::exit(0);
    case kMenuDownload:
        DownloadSelection(state);
        break;
    case kMenuUpload:
        UploadSelection(state);
        break;
    case kMenuLocalMkdir:
        MakeDirCommand(state, false);
        break;
    case kMenuRemoteMkdir:
        MakeDirCommand(state, true);
        break;
    case kMenuLocalDelete:
        DeleteFiles(state, false);
        break;
    case kMenuRemoteDelete:
        DeleteFiles(state, true);
        break;
    case kMenuLocalRename:
        RenameCommand(state, false);
        break;
    case kMenuRemoteRename:
        RenameCommand(state, true);
        break;
    case kMenuSite:
        SiteCommand(state);
        break;
    case kMenuSiteManager:
        SiteManager(state);
        break;
    case kMenuLocalView:
        ViewFile(state, false);
        break;
    case kMenuRemoteView:
        ViewFile(state, true);
        break;
    case kMenuSettings:
        GeneralSettings(state);
        break;
    default:
        break;
    }
}

struct Entry {
    const char* label;
    char mnemonic;
    int action; // 0 separator
};

void SortingMenu(Widget menu, bool remote);

// Adds one titled menu to the bar. It returns the menu pane, not the button on the bar, so that
// BuildMenus can add the sorting submenu to it.
Widget Pulldown(Widget bar, const char* menuName, const char* title, char mnemonic,
                std::initializer_list<Entry> entries) {
    Widget menu = XmCreatePulldownMenu(bar, const_cast<char*>(menuName), nullptr, 0);
    XtVaCreateManagedWidget(title, xmCascadeButtonWidgetClass, bar, XmNsubMenuId, menu, XmNmnemonic,
                            KeySym(mnemonic), nullptr);
    for (const Entry& e : entries) {
        if (e.action == 0) {
            XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, menu, nullptr);
            continue;
        }
        Widget b = XtVaCreateManagedWidget(e.label, xmPushButtonWidgetClass, menu, XmNmnemonic,
                                           KeySym(e.mnemonic), nullptr);
        XtAddCallback(b, XmNactivateCallback, MenuCallback,
                      reinterpret_cast<XtPointer>(std::intptr_t(e.action)));
    }
    return menu;
}

// Used as client data by the toggles, which keep a pointer to it, so it needs static storage.
struct SortChoice {
    bool remote;
    bool isOrder; // the order group, else the sorting group
    int value;
};

// Reorders the entries in memory and redraws them, which saves a new listing from the server. The
// rows must be rebuilt after the sort, or a double click would open the wrong entry.
void ResortRemote(MainState& state) {
    if (state.remote.entries.empty()) return;
    BusyCursor(state, true);
    SortEntries(state.remote.entries, SortMode(state.remoteState.sorting, state.remoteState.order));
    RebuildRows(state, state.remote);
    BusyCursor(state, false);
}

void SortToggled(Widget, XtPointer data, XtPointer call) {
    // A radio group reports twice per change, once for the button going out and once for the one
    // coming in; acting on the second alone avoids sorting twice.
    if (!static_cast<XmToggleButtonCallbackStruct*>(call)->set) return;
    const auto* c = static_cast<const SortChoice*>(data);
    MainState& state = *theState;
    DirState& dirs = c->remote ? state.remoteState : state.localState;
    // Refers to the stored setting itself, so the assignment below changes DirState for later
    // listings too. Without a connection the remote choice is just stored and takes effect with
    // the next listing.
    std::int32_t& field = c->isOrder ? dirs.order : dirs.sorting;
    if (field == c->value) return;
    field = c->value;
    if (!c->remote)
        RefreshLocal(state, ".");
    else if (state.connected)
        ResortRemote(state);
}

void RadioEntry(Widget menu, const char* label, char mnemonic, bool set, const SortChoice* c) {
    Widget t = XtVaCreateManagedWidget(label, xmToggleButtonWidgetClass, menu, XmNmnemonic,
                                       KeySym(mnemonic), XmNset, set ? True : False,
                                       XmNindicatorType, XmONE_OF_MANY, nullptr);
    XtAddCallback(t, XmNvalueChangedCallback, SortToggled, const_cast<SortChoice*>(c));
}

void SortingMenu(Widget menu, bool remote) {
    // One row per side, with the two sorting values first and the two order values after them.
    // Sorting uses 0 and 2, not 1, the same values that RefreshRemote accepts. Being static, the
    // table outlives the menus that point into it.
    static const SortChoice choices[2][4] = {
        {{false, false, 0}, {false, false, 2}, {false, true, 0}, {false, true, 1}},
        {{true, false, 0}, {true, false, 2}, {true, true, 0}, {true, true, 1}}};
    const SortChoice* c = choices[remote ? 1 : 0];
    Arg args[1];
    XtSetArg(args[0], XmNradioBehavior, True);
    Widget pull = XmCreatePulldownMenu(menu, const_cast<char*>("pull"), args, 1);
    XtVaCreateManagedWidget("Sorting", xmCascadeButtonWidgetClass, menu, XmNsubMenuId, pull,
                            XmNmnemonic, KeySym('S'), nullptr);
    // The preset buttons, by name and ascending, must match the starting values of DirState,
    // because setting XmNset at creation runs no callback.
    RadioEntry(pull, "by Name", 'N', true, &c[0]);
    RadioEntry(pull, "by Time", 'T', false, &c[1]);
    XtVaCreateManagedWidget("separator", xmSeparatorWidgetClass, pull, nullptr);
    // The order group gets a menu of its own because radio behaviour spans a whole menu: in one
    // menu, choosing "Descending" would switch off "by Time".
    Widget order = XmCreatePulldownMenu(pull, const_cast<char*>("order"), args, 1);
    XtVaCreateManagedWidget("Sort Order", xmCascadeButtonWidgetClass, pull, XmNsubMenuId, order,
                            XmNmnemonic, KeySym('O'), nullptr);
    RadioEntry(order, "Ascending", 'A', true, &c[2]);
    RadioEntry(order, "Descending", 'D', false, &c[3]);
}

} // namespace

// The calls to Pulldown fix the order of the titles on the bar. The sorting submenus are added
// after the plain entries of the Local and Remote menus, so they appear below them.
void BuildMenus(Widget mainWindow, MainState& state) {
    Widget bar = XmCreateMenuBar(mainWindow, const_cast<char*>("menubar"), nullptr, 0);
    Pulldown(bar, "ftp_menu", "FTP", 'F',
             {{"Site Manager", 'S', kMenuSiteManager},
              {"Connect", 'C', kMenuConnect},
              {"Reconnect", 'R', kMenuReconnect},
              {"Disconnect", 'D', kMenuDisconnect},
              {"", 0, 0},
              {"Exit", 'x', kMenuExit}});
    Pulldown(bar, "comm_menu", "Commands", 'C',
             {{"Download", 'D', kMenuDownload}, {"Upload", 'U', kMenuUpload}});
    Widget local = Pulldown(bar, "local_menu", "Local", 'L',
                            {{"View", 'V', kMenuLocalView},
                             {"Make Directory", 'M', kMenuLocalMkdir},
                             {"Delete", 'D', kMenuLocalDelete},
                             {"Rename", 'R', kMenuLocalRename}});
    Widget remote = Pulldown(bar, "rem_menu", "Remote", 'R',
                             {{"View", 'V', kMenuRemoteView},
                              {"Make Directory", 'M', kMenuRemoteMkdir},
                              {"Delete", 'D', kMenuRemoteDelete},
                              {"Rename", 'R', kMenuRemoteRename},
                              {"Site Command", 'C', kMenuSite}});
    SortingMenu(local, false);
    SortingMenu(remote, true);
    Pulldown(bar, "opt_menu", "Options", 'O', {{"General settings...", 'G', kMenuSettings}});
    XtManageChild(bar);
    XtVaSetValues(mainWindow, XmNmenuBar, bar, nullptr);
    BuildPopupMenu(state);
}

// Builds a menu from an item table that ends with a null label, and calls itself for submenus. A
// popup returns the menu itself; a pulldown or option menu returns the button or option widget
// that opens it. An unknown kind gives a warning and null.
Widget BuildMenu(Widget parent, int kind, const char* title, char mnemonic, bool tearOff,
                 const MenuItem* items) {
    Widget menu = nullptr;
    // An option menu also shows its choices in a pulldown pane, so both kinds start with the same
    // widget.
    if (kind == XmMENU_PULLDOWN || kind == XmMENU_OPTION)
        menu = XmCreatePulldownMenu(parent, const_cast<char*>("_pulldown"), nullptr, 0);
    else if (kind == XmMENU_POPUP)
        menu = XmCreatePopupMenu(parent, const_cast<char*>("_popup"), nullptr, 0);
    else {
        XtWarning("Invalid menu type passed to BuildMenu()");
        return nullptr;
    }
    if (tearOff) XtVaSetValues(menu, XmNtearOffModel, XmTEAR_OFF_ENABLED, nullptr);
    Widget cascade = nullptr;
    if (kind == XmMENU_PULLDOWN) {
        XmString label = XmStringCreateLocalized(const_cast<char*>(title));
        cascade =
            XtVaCreateManagedWidget(title, xmCascadeButtonWidgetClass, parent, XmNsubMenuId, menu,
                                    XmNlabelString, label, XmNmnemonic, KeySym(mnemonic), nullptr);
        XmStringFree(label);
    } else if (kind == XmMENU_OPTION) {
        XmString label = XmStringCreateLocalized(const_cast<char*>(title));
        Arg args[2];
        XtSetArg(args[0], XmNsubMenuId, menu);
        XtSetArg(args[1], XmNlabelString, label);
        cascade = XmCreateOptionMenu(parent, const_cast<char*>(title), args, 2);
        XmStringFree(label);
    }
    for (const MenuItem* item = items; item && item->label; ++item) {
        Widget w = nullptr;
        if (item->subItems) {
            if (kind == XmMENU_OPTION) {
                XtWarning("You can't have submenus from option menu items.");
                continue;
            }
            // Here w becomes the cascade button of the submenu, so the mnemonic, accelerator and
            // callback below apply to that button.
            w = BuildMenu(menu, XmMENU_PULLDOWN, item->label, item->mnemonic, tearOff,
                          item->subItems);
        } else {
            w = XtVaCreateManagedWidget(item->label, *item->widgetClass, menu, nullptr);
        }
        if (item->mnemonic) XtVaSetValues(w, XmNmnemonic, KeySym(item->mnemonic), nullptr);
        if (item->accelerator) {
            XmString text = XmStringCreateLocalized(const_cast<char*>(item->acceleratorText));
            XtVaSetValues(w, XmNaccelerator, item->accelerator, XmNacceleratorText, text, nullptr);
            XmStringFree(text);
        }
        if (item->callback) {
            // Toggles report through a different callback list than push buttons. widgetClass is
            // read here for each item with a callback, so it must be set even if the item opens a
            // submenu.
            bool toggle = *item->widgetClass == xmToggleButtonWidgetClass ||
                          *item->widgetClass == xmToggleButtonGadgetClass;
            XtAddCallback(w, toggle ? XmNvalueChangedCallback : XmNactivateCallback, item->callback,
                          item->clientData);
        }
    }
    return kind == XmMENU_POPUP ? menu : cascade;
}

namespace {

// Runs for each button press in the main window and reacts to the third button alone. The menu
// must be positioned from the event before it is managed, or it would open at its old place.
void PostPopup(Widget, XtPointer data, XEvent* event, Boolean*) {
    if (event->type != ButtonPress || event->xbutton.button != Button3) return;
    Widget popup = static_cast<Widget>(data);
    XmMenuPosition(popup, &event->xbutton);
    XtManageChild(popup);
}

// The reverse of the cast in MenuCallback.
XtPointer Action(int action) {
    return reinterpret_cast<XtPointer>(std::intptr_t(action));
}

} // namespace

void BuildPopupMenu(MainState& state) {
    WidgetClass* push = &xmPushButtonWidgetClass;
    WidgetClass* label = &xmLabelWidgetClass;
    WidgetClass* sep = &xmSeparatorWidgetClass;
    // The table may be local: BuildMenu uses it up before returning, and the widgets keep just the
    // callback and the action number. The label items are headings without a callback, and the
    // last row, with its null label, ends the loop.
    const MenuItem items[] = {
        {"FTP Connection", label, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"_sep1", sep, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"Site Manager", push, 'S', nullptr, nullptr, MenuCallback, Action(kMenuSiteManager),
         nullptr},
        {"Connect", push, 'C', nullptr, nullptr, MenuCallback, Action(kMenuConnect), nullptr},
        {"Reconnect", push, 'R', nullptr, nullptr, MenuCallback, Action(kMenuReconnect), nullptr},
        {"Disconnect", push, 'D', nullptr, nullptr, MenuCallback, Action(kMenuDisconnect), nullptr},
        {"_sep2", sep, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"FTP Commands", label, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"_sep3", sep, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"Download", push, 'D', nullptr, nullptr, MenuCallback, Action(kMenuDownload), nullptr},
        {"Upload", push, 'U', nullptr, nullptr, MenuCallback, Action(kMenuUpload), nullptr},
        {"_sep4", sep, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"Other", label, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"_sep5", sep, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"View Local", push, 'V', nullptr, nullptr, MenuCallback, Action(kMenuLocalView), nullptr},
        {"View Remote", push, 'V', nullptr, nullptr, MenuCallback, Action(kMenuRemoteView),
         nullptr},
        {nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    Widget popup = BuildMenu(state.mainWindow, XmMENU_POPUP, "Stuff", 0, true, items);
    // The popup travels as the handler's client data, which is how PostPopup knows what to show.
    XtAddEventHandler(state.mainWindow, ButtonPressMask, False, PostPopup, popup);
}
