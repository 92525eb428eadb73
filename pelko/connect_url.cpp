// Reading ftp://[user:password@]host[:port][/path] into its parts.
#include "connect_url.h"

#include "HiddenText.h"
#include "client_window.h"
#include "ftp_engine.h"
#include "local_side.h"
#include "site_manager.h"
#include "transfer_queue.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PanedW.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Opens and closes the FTP session behind the main window, whether it is asked for by a
// command-line URL, the Quick Connect dialog or a reconnect. A URL is split into an FtpUrl,
// ConnectUrl passes its parts to ConnectSite, and after the login MarkConnected records the site
// in MainState and fills the remote pane. A file part is then tried as a directory and, failing
// that, looked up in the pane and downloaded. The Ftp calls share one current connection, and
// state.connected and state.site record what it was opened with, which is what Reconnect starts
// from.
const char kUrlFormatMessage[] =
    "\nWrong format for URL. URL format is:\n\n"
    "ftp://[<user>:<password>@]<host>:<port>/<cwd1>/<cwd2>/.../<cwdN>/<name>\n\n";

bool IsFtpUrl(const std::string& text) {
    return text.size() > 6 && text.compare(0, 6, "ftp://") == 0;
}

namespace {

// A port is all digits and 1 to 65535; anything else refuses the URL.
bool ReadPort(const std::string& text, int& port) {
    // Five digits at most keep the value at 99999 or below, so the sum cannot overflow before the
    // range test. An empty text, as from "host:", is refused too, and port is written only on
    // success.
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = value;
    return true;
}

} // namespace

int ParseFtpUrl(const std::string& text, FtpUrl& url) {
    url = FtpUrl{};
    if (!IsFtpUrl(text)) return 0;
    std::string rest = text.substr(6);
    std::size_t slash = rest.find('/');
    // Without a slash find gives npos, and substr then takes the whole rest as the host part.
    std::string hostPart = rest.substr(0, slash);
    std::size_t at = hostPart.find('@');
    if (at != std::string::npos) {
        std::string login = hostPart.substr(0, at);
        // The first colon divides the login, so a password may hold colons itself: "joe:a:b@host"
        // has the password "a:b". A login without a colon is refused.
        std::size_t colon = login.find(':');
        if (colon == std::string::npos) {
            std::printf("wrong format\n");
            return 0;
        }
        url.user = login.substr(0, colon);
        url.password = login.substr(colon + 1);
        hostPart = hostPart.substr(at + 1);
    }
    std::size_t colon = hostPart.find(':');
    if (colon != std::string::npos) {
        if (!ReadPort(hostPart.substr(colon + 1), url.port)) return 0;
        url.host = hostPart.substr(0, colon);
    } else {
        url.host = hostPart;
    }
    if (slash == std::string::npos) return 1;
    std::string path = rest.substr(slash);
    // A trailing slash marks the whole path as a directory: "/pub/" is kept as it is and there is
    // no file.
    if (path.back() == '/') {
        url.directory = path;
        return 1;
    }
    std::size_t last = path.rfind('/');
    url.file = path.substr(last + 1);
    // For "/a.txt" the last slash is at 0, so directory is set but empty. ConnectUrl tests for
    // that and then stays in the login directory.
    url.directory = path.substr(0, last);
    return 2;
}

namespace {

// Collects the server's messages during one connection attempt. The destructor closes the
// temporary file on each of ConnectSite's early returns, and tmpfile may have failed and left it
// null.
struct MessageSink {
    FILE* file = std::tmpfile();
    ~MessageSink() {
        if (file) std::fclose(file);
    }
};

// Gives an empty text when there is no current connection, so the status line can be set without a
// test at the call.
std::string ReplyLine() {
    FtpConnection* c = FtpCurrent();
    return c ? c->replyLine : "";
}

} // namespace

// Connects, logs in, checks the system type and changes directory, in that order, and gives true
// only when MarkConnected has run. A failure after the connection was made goes through
// Disconnect, so no half-open session is left; a failed connect has nothing to take down. A port
// of -1 stands for the standard port and is left out of the message.
bool ConnectSite(MainState& state, const std::string& host, const std::string& login,
                 const std::string& password, const std::optional<std::string>& directory,
                 int port) {
    MessageSink sink;
    char line[600];
    if (port == -1)
        std::snprintf(line, sizeof line, "Making connection to %s...", host.c_str());
    else
        std::snprintf(line, sizeof line, "Making connection to %s on port %d...", host.c_str(),
                      port);
    ShowStatus(state, line);
    // FtpConnect returns only once the outcome is known, so the text is painted before the call.
    Repaint(state);
    BusyCursor(state, true);
    bool connected = FtpConnect(host, port, sink.file);
    BusyCursor(state, false);
    if (!connected) {
        ErrorDialog(state.mainWindow, "Connection could not be made!");
        return false;
    }
    ShowStatus(state, ReplyLine());
    Repaint(state);
    BusyCursor(state, true);
    bool loggedIn = FtpLogin(login, password, sink.file);
    // The server's reply is shown before the result is tested, because Disconnect closes the
    // connection the reply is read from.
    ShowStatus(state, ReplyLine());
    BusyCursor(state, false);
    if (state.options.flags & kOptShowMessages) ShowMessages(state, sink.file);
    Repaint(state);
    if (!loggedIn) {
        ShowStatus(state, "Could not login!");
        Disconnect(state);
        ErrorDialog(state.mainWindow, "Could not login!");
        return false;
    }
    int type = 0;
    std::optional<std::string> text;
    if (!GetSystemType(type, text)) {
        ShowStatus(state, "Unknown error (lost connection?)");
        Disconnect(state);
        ErrorDialog(state.mainWindow, "The connection has been lost!");
        return false;
    }
    if (type == kSysUnsupported) {
        ShowStatus(state, "Unsupported system type");
        Disconnect(state);
        InfoDialog(state.mainWindow,
                   "The remote system type is unsupported in this version of pelko");
        return false;
    }
    // A directory that cannot be entered does not end the connection. The user is told, and
    // MarkConnected then asks the server where the session really stands.
    if (directory && !FtpCwd(*directory))
        InfoDialog(state.mainWindow, "Could not change directory into last directory");
    Repaint(state);
    MarkConnected(state, host, type, login, password, port);
    return true;
}

// Makes state.site describe the live session, which Reconnect and Disconnect later copy. It leaves
// siteOrigin alone, so this step by itself does not make Disconnect store anything.
void MarkConnected(MainState& state, const std::string& host, int systemType,
                   const std::string& login, const std::string& password, int port) {
    state.connected = true;
    state.site.systemType = systemType;
    SetField(state.site.host, host);
    SetField(state.site.login, login);
    SetField(state.site.password, password);
    // The port is kept as text, and empty for the standard one: 2121 becomes "2121" and -1 becomes
    // "". Reconnect turns the empty text back into -1.
    std::string portText;
    if (port >= 0) {
        portText = std::to_string(port);
        if (portText.size() > 5) portText.clear();
    }
    SetField(state.site.port, portText);
    FtpPwd(state.site);
    SetDirField(state.remote.field, state.site.directory);
    RefreshRemote(state);
}

// Closes the session and opens it again from the recorded site, ending in the directory it had.
// With withDialogs a failure disconnects the window for good; without, it goes to the status line
// alone and state.connected stays set, so the call can be repeated.
bool Reconnect(Widget w, MainState& state, bool withDialogs) {
    SiteRecord copy = state.site;
    if (!state.connected) {
        ErrorDialog(w, "You were never connected!");
        return false;
    }
    FtpClose();
    ShowStatus(state, "Reconnecting...");
    BusyCursor(state, true);
    int port = copy.port[0] ? std::atoi(copy.port) : -1;
    // Each step runs only if the one before it succeeded, and a directory that can no longer be
    // entered counts as a failed reconnect. The null sinks mean that no server messages are
    // collected.
    bool ok = FtpConnect(copy.host, port, nullptr) &&
              FtpLogin(copy.login, copy.password, nullptr) && FtpCwd(copy.directory);
    BusyCursor(state, false);
    if (ok) {
        ShowStatus(state, "Reconnect successful.");
        return true;
    }
    if (withDialogs) {
        ErrorDialog(w, "An error occured while reconnecting!");
        Disconnect(state);
    } else {
        ShowStatus(state, "An error occured while reconnecting!");
    }
    return false;
}

// Takes the window back to its unconnected state. For a session with a nonzero siteOrigin it first
// stores the directory shown in the remote field, so that text has to be read before the field is
// emptied further down.
void Disconnect(MainState& state) {
    SiteRecord copy = state.site;
    state.connected = false;
    XmListDeleteAllItems(state.remote.list);
    if (state.siteOrigin != 0) {
        char* text = XmTextFieldGetString(state.remote.field);
        std::string directory = text ? text : "";
        XtFree(text);
        // Only the directory is the connection's to store: the site may
        // have been edited or deleted meanwhile, and that stands.
        SiteRecord stored;
        auto path = SitelistPath();
        if (path) ReadSiteList(*path);
        if (path && !SiteListProblem().empty()) {
            std::string text = "The site list could not be read whole: " + SiteListProblem();
            ErrorDialog(state.mainWindow, text.c_str());
        }
        // The record is looked up again by nickname and replaced by removing and inserting it, so
        // edits made during the session survive. If the nickname is gone, nothing is inserted.
        if (path && FindSite(copy.nickname, stored)) {
            SetField(stored.directory, directory);
            RemoveSite(copy.nickname);
            InsertSite(stored);
            if (!WriteSiteList(*path))
                ErrorDialog(state.mainWindow, "Could not save the site list!");
            std::memset(stored.password, 0, sizeof stored.password);
        }
        FreeSiteList();
        // With the origin cleared, a second Disconnect skips the site list and cannot store the
        // now empty field as the directory.
        state.siteOrigin = 0;
    }
    std::memset(copy.password, 0, sizeof copy.password);
    SetDirField(state.remote.field, "");
    FtpClose();
}

void ConnectUrl(MainState& state, const FtpUrl& url, const std::string& user,
                const std::string& password) {
    std::optional<std::string> dir;
    if (url.directory && !url.directory->empty()) dir = url.directory;
    if (!ConnectSite(state, url.host, user, password, dir, url.port)) return;
    if (!url.file) return;
    if (FtpCwd(*url.file)) {
        FtpPwd(state.site);
        SetDirField(state.remote.field, state.site.directory);
        RefreshRemote(state);
        return;
    }
    for (std::size_t i = 0; i < state.remote.entries.size(); ++i) {
        if (state.remote.entries[i].name == *url.file) {
            // List positions count from 1, so entry 0 is row 1. The row is selected because
            // DownloadSelection works on the pane's selection; False keeps the selection callbacks
            // from running.
            XmListSelectPos(state.remote.list, int(i + 1), False);
            DownloadSelection(state, false);
            RefreshLocal(state, ".");
            return;
        }
    }
    std::printf("file not found\n");
}

void StartUrl(MainState& state, char* argument) {
    FtpUrl url;
    int kind = ParseFtpUrl(argument, url);
    // The password must not stay readable in the process's arguments.
    if (char* at = std::strchr(argument, '@')) {
        char* colon = std::strchr(argument + 6, ':');
        if (colon && colon < at) std::memset(colon + 1, 'x', std::size_t(at - colon - 1));
    }
    if (kind == 0) {
        std::fputs(kUrlFormatMessage, stderr);
        std::exit(2);
    }
    std::string user = url.user ? *url.user : "anonymous";
    std::string password = url.password ? *url.password : DefaultAnonPassword();
    ConnectUrl(state, url, user, password);
    std::fill(password.begin(), password.end(), '\0');
}

namespace {

// What one open Quick Connect dialog needs, handed to its callbacks as client data. QuickConnect
// allocates it and QuickClose frees it.
struct QuickDialog {
    MainState* state;
    Widget dialog, host, login;
    HiddenText* password;
};

// Anonymous login locks the login field and fills in both values. A named login empties and
// unlocks the field, and the password field only changes its mode.
void SetAnonymous(QuickDialog& q, bool anonymous) {
    XtSetSensitive(q.login, anonymous ? False : True);
    XmTextFieldSetString(q.login, const_cast<char*>(anonymous ? "anonymous" : ""));
    HiddenTextSwitch(*q.password, anonymous ? 0 : 1);
    if (anonymous) HiddenTextSet(*q.password, DefaultAnonPassword());
}

// A radio box reports both the button going off and the one going on. Testing set makes only the
// latter act, here and in QuickLogin.
void QuickAnonymous(Widget, XtPointer data, XtPointer call) {
    if (static_cast<XmToggleButtonCallbackStruct*>(call)->set)
        SetAnonymous(*static_cast<QuickDialog*>(data), true);
}

void QuickLogin(Widget, XtPointer data, XtPointer call) {
    if (static_cast<XmToggleButtonCallbackStruct*>(call)->set)
        SetAnonymous(*static_cast<QuickDialog*>(data), false);
}

// Destroying the shell, the dialog's parent, takes the whole window with it. q is gone afterwards,
// so callers must have copied what they still need.
void QuickClose(QuickDialog* q) {
    HiddenTextFree(q->password);
    XtDestroyWidget(XtParent(q->dialog));
    delete q;
}

void QuickCancel(Widget, XtPointer data, XtPointer) {
    QuickClose(static_cast<QuickDialog*>(data));
}

void QuickConnectOk(Widget, XtPointer data, XtPointer) {
    auto* q = static_cast<QuickDialog*>(data);
    MainState& state = *q->state;
    Disconnect(state);
    char* h = XmTextFieldGetString(q->host);
    char* l = XmTextFieldGetString(q->login);
    std::string host = h ? h : "", login = l ? l : "";
    XtFree(h);
    XtFree(l);
    if (host.empty()) return;
    std::string password = HiddenTextGet(*q->password);
    // The fields have been copied and state is a reference to the main state, not into q, so the
    // dialog can close before the connection is attempted.
    QuickClose(q);
    FtpUrl url;
    if (ParseFtpUrl(host, url) != 0) {
        // A login inside the URL wins over the dialog's fields, which fill in for a URL without
        // one.
        ConnectUrl(state, url, url.user ? *url.user : login,
                   url.password ? *url.password : password);
    } else {
        ConnectSite(state, host, login, password, std::nullopt, -1);
    }
    std::fill(password.begin(), password.end(), '\0');
}

// A Motif label without a label string shows its widget name, so the text is passed as the name.
Widget Label(Widget parent, const char* text) {
    return XtVaCreateManagedWidget(text, xmLabelWidgetClass, parent, nullptr);
}

} // namespace

void QuickConnect(MainState& state) {
    auto* q = new QuickDialog{&state, nullptr, nullptr, nullptr, nullptr};
    Arg args[1];
    XtSetArg(args[0], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    q->dialog = XmCreateFormDialog(state.mainWindow, const_cast<char*>("Quick Connect"), args, 1);
    XtVaSetValues(XtParent(q->dialog), XmNtitle, "Quick Connect", XmNdeleteResponse, XmDESTROY,
                  nullptr);
    Widget pane = XtVaCreateManagedWidget(
        "pane", xmPanedWindowWidgetClass, q->dialog, XmNsashWidth, 1, XmNsashHeight, 1,
        XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget rowcol = XtVaCreateManagedWidget("rowcol", xmRowColumnWidgetClass, pane,
                                            XmNentryAlignment, XmALIGNMENT_CENTER, nullptr);
    Label(rowcol, "Hostname or URL");
    q->host = XtVaCreateManagedWidget("h_field", xmTextFieldWidgetClass, rowcol, nullptr);
    Widget frame = XtVaCreateManagedWidget("frame", xmFrameWidgetClass, rowcol, nullptr);
    Widget rowcol2 = XtVaCreateManagedWidget("rowcol2", xmRowColumnWidgetClass, frame, nullptr);
    Label(rowcol2, "Login Type");
    Widget radio = XmCreateRadioBox(rowcol2, const_cast<char*>("radio_box"), nullptr, 0);
    Widget anon = XtVaCreateManagedWidget("Anonymous", xmToggleButtonWidgetClass, radio, XmNset,
                                          True, nullptr);
    Widget user =
        XtVaCreateManagedWidget("Login & Password", xmToggleButtonWidgetClass, radio, nullptr);
    XtManageChild(radio);
    Label(rowcol, "Login");
    q->login = XtVaCreateManagedWidget("l_field", xmTextFieldWidgetClass, rowcol, nullptr);
    Label(rowcol, "Password");
    q->password = HiddenTextWrap(
        XtVaCreateManagedWidget("p_field", xmTextFieldWidgetClass, rowcol, nullptr), 1);
    // Five equal parts across: OK takes the second and Cancel the fourth, which leaves even gaps.
    Widget form =
        XtVaCreateManagedWidget("b_form", xmFormWidgetClass, pane, XmNfractionBase, 5, nullptr);
    Widget ok = XtVaCreateManagedWidget("OK", xmPushButtonWidgetClass, form, XmNleftAttachment,
                                        XmATTACH_POSITION, XmNleftPosition, 1, XmNrightAttachment,
                                        XmATTACH_POSITION, XmNrightPosition, 2, nullptr);
    Widget cancel = XtVaCreateManagedWidget(
        "Cancel", xmPushButtonWidgetClass, form, XmNleftAttachment, XmATTACH_POSITION,
        XmNleftPosition, 3, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 4, nullptr);
    XtAddCallback(anon, XmNvalueChangedCallback, QuickAnonymous, q);
    XtAddCallback(user, XmNvalueChangedCallback, QuickLogin, q);
    XtAddCallback(ok, XmNactivateCallback, QuickConnectOk, q);
    XtAddCallback(cancel, XmNactivateCallback, QuickCancel, q);
    XtAddCallback(q->host, XmNactivateCallback, QuickConnectOk, q);
    // Creating the Anonymous toggle already set calls no callback, so the fields are brought into
    // line with it here, before the dialog appears.
    SetAnonymous(*q, true);
    XtManageChild(q->dialog);
}
