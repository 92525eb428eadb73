// The dialog half of the site list: the Site Manager, its Add/Edit Site
// dialog and the password prompt for a site kept without one.
#include "site_manager_dialogs.h"

#include "HiddenText.h"
#include "client_window.h"
#include "connect_url.h"
#include "local_side.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/SelectioB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Builds the Motif dialogs of the site list and carries a choice from them to a connection.
// SiteManager fills a ManagerBox, whose callbacks read the selected nickname and look its record
// up by name. Adding and editing share one SiteBox dialog; SaveSite checks its fields, rewrites
// the list file and fills the manager's list again. Connecting closes the manager first, then goes
// through ConnectToSite directly or by way of the password prompt. Each box is a heap object
// handed to its callbacks as client data and deleted by the function that closes its dialog, so
// nothing may touch it afterwards.
struct ManagerBox {
    MainState* state = nullptr;
    Widget dialog = nullptr;
    Widget site = nullptr, login = nullptr, password = nullptr, directory = nullptr;
    Widget comment = nullptr;
    Widget list = nullptr;
    Widget edit = nullptr, remove = nullptr, connect = nullptr, add = nullptr;
    Widget addCurrent = nullptr;
};

// State of one open Add/Edit Site dialog. It points back at the ManagerBox that opened it and does
// not own it; CloseSiteBox deletes the SiteBox and frees the HiddenText with it.
struct SiteBox {
    ManagerBox* manager = nullptr;
    Widget dialog = nullptr;
    Widget host = nullptr, login = nullptr, comment = nullptr, nickname = nullptr, port = nullptr;
    Widget portLabel = nullptr, standard = nullptr, nonstandard = nullptr;
    HiddenText* password = nullptr;
    // The dialog has no field for this, so EditSite and AddCurrentSite set it here and SaveSite
    // copies it into the new record. After AddSite it stays empty.
    std::string directory; // the directory the saved site keeps
};

// XmTextGetString hands over an allocated copy, which is freed here once its text is in the
// string. A null result gives an empty string.
std::string TextOf(Widget w) {
    char* t = XmTextGetString(w);
    std::string s = t ? t : "";
    XtFree(t);
    return s;
}

// XmTextSetString also runs the widget's value-changed callbacks, so setting the login field this
// way calls LoginChanged.
void SetText(Widget w, const char* text) {
    XmTextSetString(w, const_cast<char*>(text));
}

// The label widget keeps its own copy of the compound string, so this one is freed at once.
void SetLabel(Widget w, const char* text) {
    XmString s = Compound(text);
    XtVaSetValues(w, XmNlabelString, s, nullptr);
    XmStringFree(s);
}

// Returns none when nothing is selected. The nickname is the key by which the callers find the
// record, so the item text has to be the nickname and nothing else, as FillSiteList makes it.
std::optional<std::string> SelectedNickname(Widget list) {
    XmString* items = nullptr;
    int count = 0;
    // The items still belong to the list widget: they are read here and must not be freed. Only
    // the text that XmStringGetLtoR allocates is released below.
    XtVaGetValues(list, XmNselectedItems, &items, XmNselectedItemCount, &count, nullptr);
    if (count < 1) return std::nullopt;
    char* text = nullptr;
    XmStringGetLtoR(items[0], const_cast<char*>(XmFONTLIST_DEFAULT_TAG), &text);
    std::string s = text ? text : "";
    XtFree(text);
    return s;
}

// These three act on the selected site, so they are on only while a record is shown. "Add Site"
// needs no selection and is left alone.
void SetSiteButtons(ManagerBox& m, bool on) {
    XtSetSensitive(m.edit, on);
    XtSetSensitive(m.remove, on);
    XtSetSensitive(m.connect, on);
}

// Reads the file anew and rebuilds the rows. Emptying the list also drops its selection, so a
// caller that still needs the nickname has to fetch it before this call.
void FillSiteList(ManagerBox& m) {
    XmListDeleteAllItems(m.list);
    auto path = SitelistPath();
    if (!path) return;
    int count = ReadSiteList(*path);
    // A problem is reported but does not end the fill: the records that were read are still
    // listed.
    if (!SiteListProblem().empty()) {
        std::string text = "The site list could not be read whole: " + SiteListProblem();
        ErrorDialog(m.dialog, text.c_str());
    }
    if (count == 0) return;
    for (const SiteRecord& s : Sites()) {
        XmString item = Compound(s.nickname);
        // Position 0 appends at the end, which keeps the rows in the order of Sites().
        XmListAddItemUnselected(m.list, item, 0);
        XmStringFree(item);
    }
}

// Shows a record in the information panel, or blanks the panel when given null, as after a
// deletion.
void ShowSite(ManagerBox& m, const SiteRecord* s) {
    SetLabel(m.site, s ? s->host : "");
    SetLabel(m.login, s ? s->login : "");
    // The same seven stars stand for a password of whatever length, even an empty one, so the
    // panel tells nothing about it.
    SetLabel(m.password, s ? "*******" : "");
    SetLabel(m.directory, s ? s->directory : "");
    SetText(m.comment, s ? s->comment : "");
}

// Runs when the user picks a row and also when SaveSite selects one with notification. If the
// record is not found, the panel and buttons stay as they were.
void SiteSelected(Widget, XtPointer data, XtPointer) {
    auto& m = *static_cast<ManagerBox*>(data);
    auto nickname = SelectedNickname(m.list);
    SiteRecord record;
    if (!nickname || !FindSite(*nickname, record)) return;
    ShowSite(m, &record);
    // FindSite filled a local copy that includes the password; it is cleared before the stack
    // frame goes away.
    std::memset(record.password, 0, sizeof record.password);
    SetSiteButtons(m, true);
}

// Every way out of the manager ends here. The form's parent is the dialog shell, and popping down
// and destroying that takes the whole window with it. The in-memory site list is freed too, so
// callers must have copied the record they still need.
void CloseManager(ManagerBox* m) {
    XtPopdown(XtParent(m->dialog));
    XtDestroyWidget(XtParent(m->dialog));
    FreeSiteList();
    delete m;
}

void ManagerCancel(Widget, XtPointer data, XtPointer) {
    CloseManager(static_cast<ManagerBox*>(data));
}

// Serves both the Connect button and a double click in the list. What is needed later, the
// nickname, the state reference and the record, is copied out of the manager before CloseManager
// deletes it.
void ManagerConnect(Widget, XtPointer data, XtPointer) {
    auto* m = static_cast<ManagerBox*>(data);
    auto nickname = SelectedNickname(m->list);
    if (!nickname) return;
    MainState& state = *m->state;
    // Taken before Disconnect, so that the test below sees the origin of the connection that is
    // being ended.
    int origin = state.siteOrigin;
    Disconnect(state);
    // A Site Manager connection was written back: read the list again.
    if (origin != 0) FillSiteList(*m);
    // Looked up only after the possible reload, so the record holds what the list says now. If the
    // nickname is gone from it, the manager stays open, with the old connection already ended.
    SiteRecord record;
    if (!FindSite(*nickname, record)) return;
    CloseManager(m);
    // An empty stored password means it has to be asked for. The prompt keeps its own copy of the
    // record, so the one here can be cleared as soon as the call returns.
    if (record.password[0] == '\0')
        AskSitePassword(state, record);
    else
        ConnectToSite(state, record);
    std::memset(record.password, 0, sizeof record.password);
}

// Switching modes empties the field; the dialog shows a password in plain
// text only for the anonymous login.
void LoginChanged(Widget, XtPointer data, XtPointer) {
    auto& b = *static_cast<SiteBox*>(data);
    HiddenTextSwitch(*b.password, TextOf(b.login) == "anonymous" ? 0 : 1);
}

// Keeps the port field in step with the radio buttons. Choosing the standard port also empties the
// field, and SaveSite then stores an empty port, which ConnectToSite turns into -1.
void PortChoice(SiteBox& b, bool standard) {
    XtSetSensitive(b.portLabel, standard ? False : True);
    XtSetSensitive(b.port, standard ? False : True);
    if (standard) SetText(b.port, "");
}

// In a radio box the button that goes off is notified as well; only the one that was set may act,
// or the two handlers would undo each other.
void StandardToggled(Widget, XtPointer data, XtPointer call) {
    if (static_cast<XmToggleButtonCallbackStruct*>(call)->set)
        PortChoice(*static_cast<SiteBox*>(data), true);
}

void NonstandardToggled(Widget, XtPointer data, XtPointer call) {
    if (static_cast<XmToggleButtonCallbackStruct*>(call)->set)
        PortChoice(*static_cast<SiteBox*>(data), false);
}

// The HiddenText is freed while its text widget still exists; then the shell goes, and the box
// last. The ManagerBox is left untouched.
void CloseSiteBox(SiteBox* b) {
    HiddenTextFree(b->password);
    b->password = nullptr;
    XtPopdown(XtParent(b->dialog));
    XtDestroyWidget(XtParent(b->dialog));
    delete b;
}

void SiteCancel(Widget, XtPointer data, XtPointer) {
    CloseSiteBox(static_cast<SiteBox*>(data));
}

// Saves for both adding and editing. When a check fails, the dialog stays open with what the user
// typed, and neither the list nor the file has been changed.
void SaveSite(Widget, XtPointer data, XtPointer) {
    auto* b = static_cast<SiteBox*>(data);
    SiteFields f{TextOf(b->host),    TextOf(b->login),    HiddenTextGet(*b->password),
                 TextOf(b->comment), TextOf(b->nickname), TextOf(b->port)};
    // Taken now because CloseSiteBox deletes b further down, while the manager is still needed
    // after that.
    ManagerBox& m = *b->manager;
    // The check may also change the fields: an empty login comes back as "anonymous" with its
    // default password, and those values are what gets stored.
    if (const char* problem = CheckSiteFields(f)) {
        InfoDialog(b->dialog, problem);
        std::fill(f.password.begin(), f.password.end(), '\0');
        return;
    }
    SiteRecord record;
    SetField(record.login, f.login);
    SetField(record.password, f.password);
    std::fill(f.password.begin(), f.password.end(), '\0');
    SetField(record.host, f.host);
    SetField(record.directory, b->directory);
    SetField(record.comment, f.comment);
    SetField(record.nickname, f.nickname);
    SetField(record.port, f.port);
    // Removing by nickname first makes a save under an existing nickname replace that entry
    // instead of adding a second one. The result is not tested, since a new site has nothing to
    // remove.
    RemoveSite(record.nickname);
    InsertSite(record);
    std::memset(record.password, 0, sizeof record.password);
    auto path = SitelistPath();
    // A failed write is reported, yet the steps below still run: the list is read again and the
    // dialog closes.
    if (!path || !WriteSiteList(*path)) ErrorDialog(m.dialog, "Could not save the site list!");
    FillSiteList(m);
    CloseSiteBox(b);
    XmString item = Compound(f.nickname.c_str());
    // True asks for the callback, so SiteSelected shows the saved site and turns its buttons on,
    // just as if the user had clicked the row. It has to follow FillSiteList, which creates the
    // row.
    XmListSelectItem(m.list, item, True);
    XmStringFree(item);
}

// A modal form dialog of a fixed size that stays up until closed.
Widget FixedFormDialog(Widget parent, const char* name, int width, int height) {
    Arg args[7];
    int n = 0;
    // Full application modality keeps the user from closing the manager under an open SiteBox,
    // which holds a pointer to it.
    XtSetArg(args[n], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL), ++n;
    XtSetArg(args[n], XmNnoResize, True), ++n;
    // By default a form dialog disappears when one of its buttons is pressed. Turned off, it lets
    // SaveSite report a problem and leave the dialog up.
    XtSetArg(args[n], XmNautoUnmanage, False), ++n;
    XtSetArg(args[n], XmNresizePolicy, XmRESIZE_NONE), ++n;
    XtSetArg(args[n], XmNwidth, width), ++n;
    XtSetArg(args[n], XmNheight, height), ++n;
    // The form comes back unmanaged inside a new shell. Callers reach the shell through XtParent
    // to set its title, and manage the form once it is filled.
    return XmCreateFormDialog(parent, const_cast<char*>(name), args, n);
}

// Left and right are percentages of the form's width. A null widget above attaches the label to
// the top of the form; otherwise it hangs below that widget. The widget name serves as the label
// text, as no label string is given.
Widget Label(Widget parent, const char* text, Widget above, int left, int right) {
    return XtVaCreateManagedWidget(text, xmLabelWidgetClass, parent, XmNtopAttachment,
                                   above ? XmATTACH_WIDGET : XmATTACH_FORM, XmNtopWidget, above,
                                   XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, left,
                                   XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, right,
                                   XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
}

Widget Field(Widget parent, const char* name, Widget above, int left, int right) {
    return XtVaCreateManagedWidget(
        name, xmTextWidgetClass, parent, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above,
        XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, left, XmNrightAttachment,
        XmATTACH_POSITION, XmNrightPosition, right, XmNeditMode, XmSINGLE_LINE_EDIT, nullptr);
}

Widget Button(Widget parent, const char* name, int left, int right) {
    return XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, parent, XmNleftAttachment,
                                   XmATTACH_POSITION, XmNleftPosition, left, XmNrightAttachment,
                                   XmATTACH_POSITION, XmNrightPosition, right, XmNbottomAttachment,
                                   XmATTACH_FORM, XmNbottomOffset, 10, nullptr);
}

// The port text as the dialog shows it: a stored text sets "Nonstandard Port".
void FillPort(SiteBox& b, const char* port) {
    // An empty port is how a site keeps "standard": "" selects the first button, "2121" the second
    // and then goes into the field.
    bool standard = port[0] == '\0';
    // The last True runs the toggle callback and so PortChoice, which sets the field's
    // sensitivity. The callbacks must therefore be registered before FillPort is called, as
    // SiteDialog does.
    XmToggleButtonSetState(standard ? b.standard : b.nonstandard, True, True);
    if (!standard) SetText(b.port, port);
}

// Builds the dialog but leaves it unmanaged, so that the caller can fill it before it appears. The
// flag changes only the title and the text of the first button; saving works the same either way.
SiteBox* SiteDialog(ManagerBox& m, bool edit) {
    auto* b = new SiteBox;
    b->manager = &m;
    const char* title = edit ? "Edit Site" : "Add Site";
    b->dialog = FixedFormDialog(m.dialog, title, 420, 350);
    XtVaSetValues(XtParent(b->dialog), XmNtitle, title, nullptr);
    Widget d = b->dialog;
    Widget l = Label(d, "Hostname", nullptr, 0, 40);
    b->host = Field(d, "hostf", l, 0, 40);
    l = Label(d, "Nickname", b->host, 0, 40);
    b->nickname = Field(d, "hostf", l, 0, 40);
    l = Label(d, "Login", nullptr, 60, 100);
    b->login = Field(d, "hostf", l, 60, 100);
    // Replaces the right position that Field gave, so that the login ends five pixels from the
    // form's edge, like the password field below it.
    XtVaSetValues(b->login, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 5, nullptr);
    l = Label(d, "Password", b->login, 60, 100);
    b->password = HiddenTextCreate(d, 1);
    XtVaSetValues(b->password->widget, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, l,
                  XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 60, XmNrightAttachment,
                  XmATTACH_FORM, XmNrightOffset, 5, XmNeditMode, XmSINGLE_LINE_EDIT, nullptr);
    Widget frame = XtVaCreateManagedWidget(
        "frame", xmFrameWidgetClass, d, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
        b->password->widget, XmNtopOffset, 5, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, 65, nullptr);
    XtVaCreateManagedWidget("Other Info", xmLabelWidgetClass, frame, XmNchildType,
                            XmFRAME_TITLE_CHILD, nullptr);
    Widget rowcol = XtVaCreateManagedWidget("rowcol", xmRowColumnWidgetClass, frame, XmNorientation,
                                            XmVERTICAL, nullptr);
    Widget radios = XmCreateRadioBox(rowcol, const_cast<char*>("radios"), nullptr, 0);
    b->standard =
        XtVaCreateManagedWidget("Standard Port", xmToggleButtonWidgetClass, radios, nullptr);
    b->nonstandard =
        XtVaCreateManagedWidget("Nonstandard Port", xmToggleButtonWidgetClass, radios, nullptr);
    XtManageChild(radios);
    Widget pform = XtVaCreateManagedWidget("form", xmFormWidgetClass, rowcol, nullptr);
    b->portLabel = XtVaCreateManagedWidget("Port #:", xmLabelWidgetClass, pform, XmNtopAttachment,
                                           XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                           XmNbottomAttachment, XmATTACH_FORM, nullptr);
    b->port = XtVaCreateManagedWidget("pfield", xmTextWidgetClass, pform, XmNcolumns, 10,
                                      XmNeditMode, XmSINGLE_LINE_EDIT, XmNleftAttachment,
                                      XmATTACH_WIDGET, XmNleftWidget, b->portLabel,
                                      XmNtopAttachment, XmATTACH_FORM, nullptr);
    l = XtVaCreateManagedWidget("Comment", xmLabelWidgetClass, d, XmNtopAttachment, XmATTACH_WIDGET,
                                XmNtopWidget, frame, XmNleftAttachment, XmATTACH_FORM, nullptr);
    b->comment = XtVaCreateManagedWidget("passf", xmTextWidgetClass, d, XmNtopAttachment,
                                         XmATTACH_WIDGET, XmNtopWidget, l, XmNleftAttachment,
                                         XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                         XmNeditMode, XmSINGLE_LINE_EDIT, nullptr);
    Widget save = Button(d, edit ? "OK" : "Add", 10, 40);
    Widget cancel = Button(d, "Cancel", 60, 90);
    // Registered after every widget exists, because LoginChanged needs the password field and the
    // toggle handlers need the port widgets.
    XtAddCallback(b->standard, XmNvalueChangedCallback, StandardToggled, b);
    XtAddCallback(b->nonstandard, XmNvalueChangedCallback, NonstandardToggled, b);
    XtAddCallback(b->login, XmNvalueChangedCallback, LoginChanged, b);
    XtAddCallback(save, XmNactivateCallback, SaveSite, b);
    XtAddCallback(cancel, XmNactivateCallback, SiteCancel, b);
    return b;
}

// Fills a dialog from a kept or the connected site; the login goes in first,
// since changing it empties the password field.
void FillSiteBox(SiteBox& b, const SiteRecord& s, bool withNames) {
    SetText(b.host, s.host);
    SetText(b.login, s.login);
    // Sets the mode from the record itself, before the password goes in, because switching empties
    // the field. A login of "anonymous" gets mode 0, any other login 1.
    HiddenTextSwitch(*b.password, std::strcmp(s.login, "anonymous") == 0 ? 0 : 1);
    HiddenTextSet(*b.password, s.password);
    // False for the current connection: the comment and nickname stay blank, and the user must
    // enter a nickname before CheckSiteFields lets the site be saved.
    if (withNames) {
        SetText(b.comment, s.comment);
        SetText(b.nickname, s.nickname);
    }
    FillPort(b, s.port);
}

void AddSite(Widget, XtPointer data, XtPointer) {
    auto& m = *static_cast<ManagerBox*>(data);
    SiteBox* b = SiteDialog(m, false);
    FillPort(*b, "");
    XtManageChild(b->dialog);
}

void EditSite(Widget, XtPointer data, XtPointer) {
    auto& m = *static_cast<ManagerBox*>(data);
    auto nickname = SelectedNickname(m.list);
    SiteRecord record;
    if (!nickname || !FindSite(*nickname, record)) return;
    SiteBox* b = SiteDialog(m, true);
    FillSiteBox(*b, record, true);
    std::memset(record.password, 0, sizeof record.password);
    b->directory = record.directory;
    XtManageChild(b->dialog);
}

// Offers the live connection as a new site, with its port, password and directory. The record is
// read from the main state and not cleared, since the connection still uses it.
void AddCurrentSite(Widget, XtPointer data, XtPointer) {
    auto& m = *static_cast<ManagerBox*>(data);
    SiteBox* b = SiteDialog(m, false);
    FillSiteBox(*b, m.state->site, false);
    b->directory = m.state->site.directory;
    XtManageChild(b->dialog);
}

void DeleteSite(Widget, XtPointer data, XtPointer) {
    auto& m = *static_cast<ManagerBox*>(data);
    auto nickname = SelectedNickname(m.list);
    if (!nickname) {
        ErrorDialog(m.dialog, "Please select a site to delete.");
        return;
    }
    // Removes the record from the list in memory; the file follows only with WriteSiteList below.
    if (!RemoveSite(*nickname)) {
        ErrorDialog(m.dialog, "Error deleting site!");
        return;
    }
    auto path = SitelistPath();
    if (!path || !WriteSiteList(*path)) ErrorDialog(m.dialog, "Could not save the site list!");
    ShowSite(m, nullptr);
    FillSiteList(m);
    // Refilling leaves no row selected, so the buttons that act on one go off until the next pick.
    SetSiteButtons(m, false);
}

// All three numbers are percentages of the form. In the manager's 400 pixel width, 30 to 50 runs
// from pixel 120 to 200.
Widget PlaceButton(Widget parent, const char* name, int left, int right, int top) {
    return XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, parent, XmNleftAttachment,
                                   XmATTACH_POSITION, XmNleftPosition, left, XmNrightAttachment,
                                   XmATTACH_POSITION, XmNrightPosition, right, XmNtopAttachment,
                                   XmATTACH_POSITION, XmNtopPosition, top, nullptr);
}

// Lays out one caption and value pair. The caption is right-aligned and ends at 35 percent, the
// value starts there, and its widget goes out through the reference for ShowSite to fill later.
Widget InfoRow(Widget form, const char* name, int top, Widget& value) {
    Widget l = XtVaCreateManagedWidget(
        name, xmLabelWidgetClass, form, XmNalignment, XmALIGNMENT_END, XmNleftAttachment,
        XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 35,
        XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, top, nullptr);
    value = XtVaCreateManagedWidget(
        "", xmLabelWidgetClass, form, XmNalignment, XmALIGNMENT_BEGINNING, XmNleftAttachment,
        XmATTACH_WIDGET, XmNleftWidget, l, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
        XmATTACH_POSITION, XmNtopPosition, top, nullptr);
    return l;
}

Widget TitledFrame(Widget parent, const char* title) {
    Widget frame = XtVaCreateManagedWidget("frame1", xmFrameWidgetClass, parent, nullptr);
    XtVaCreateManagedWidget(title, xmLabelWidgetClass, frame, XmNchildType, XmFRAME_TITLE_CHILD,
                            nullptr);
    return frame;
}

} // namespace

// Returns null when the fields can be saved, otherwise a constant text that the caller must not
// free.
const char* CheckSiteFields(SiteFields& f) {
    if (f.login.empty()) {
        f.login = "anonymous";
        // A password typed without a login is overwritten here. This happens before the other
        // checks, so it holds even when a problem is returned.
        f.password = DefaultAnonPassword();
    }
    if (f.host.empty() || f.nickname.empty()) return "You must fill out all the relevant fields.";
    // Checked before the conversion, so strtol never sees more than five digits and cannot
    // overflow: "99999" converts and is then refused by the range.
    if (f.port.size() > 5) return "Port number can only be up to 5 digits long";
    if (!f.port.empty()) {
        bool digits = f.port.find_first_not_of("0123456789") == std::string::npos;
        // Anything but digits counts as 0 and fails the range test along with a real "0", so "21x"
        // is refused while "00021" passes as 21. An empty port skips the test and means the
        // standard one.
        long value = digits ? std::strtol(f.port.c_str(), nullptr, 10) : 0;
        if (value < 1 || value > 65535) return "Port number must be between 1 and 65535";
    }
    return nullptr;
}

// Turns the empty texts of a record into what ConnectSite takes: -1 for no port and no value for
// no directory. On failure the origin and names in the state are not touched here.
bool ConnectToSite(MainState& state, SiteRecord& record) {
    int port = record.port[0] ? std::atoi(record.port) : -1;
    std::optional<std::string> dir;
    if (record.directory[0]) dir = std::string(record.directory);
    if (!ConnectSite(state, record.host, record.login, record.password, dir, port)) return false;
    state.siteOrigin = 1;
    // ConnectSite is given neither of these, so they are added to the state's site once the
    // connection stands.
    SetField(state.site.comment, record.comment);
    SetField(state.site.nickname, record.nickname);
    return true;
}

namespace {

// Lives from AskSitePassword until the answer. The record is a copy, so the caller's may be
// cleared or go out of scope while the prompt is up.
struct PasswordPrompt {
    MainState* state;
    SiteRecord record;
    HiddenText* field;
};

// Handles both OK and Cancel, told apart by the callback's reason, so that either answer releases
// the prompt exactly once.
void PasswordAnswer(Widget box, XtPointer data, XtPointer call) {
    auto* p = static_cast<PasswordPrompt*>(data);
    bool ok = static_cast<XmAnyCallbackStruct*>(call)->reason == XmCR_OK;
    // The text has to be fetched before the field and the box are given up.
    std::string password = HiddenTextGet(*p->field);
    HiddenTextFree(p->field);
    XtDestroyWidget(box);
    if (ok) {
        SetField(p->record.password, password);
        // ConnectToSite has just set 1; 2 marks a site whose password was typed at the prompt and
        // not taken from the list.
        if (ConnectToSite(*p->state, p->record)) p->state->siteOrigin = 2;
    }
    std::fill(password.begin(), password.end(), '\0');
    std::memset(p->record.password, 0, sizeof p->record.password);
    delete p;
}

} // namespace

// Returns as soon as the prompt is up; the connecting happens later, in PasswordAnswer.
void AskSitePassword(MainState& state, const SiteRecord& record) {
    Arg args[2];
    XmString label = Compound("Enter password:");
    XtSetArg(args[0], XmNselectionLabelString, label);
    XtSetArg(args[1], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    Widget box = XmCreatePromptDialog(DialogParent(state.mainWindow), const_cast<char*>("Password"),
                                      args, 2);
    XmStringFree(label);
    XtVaSetValues(XtParent(box), XmNtitle, "Password", nullptr);
    XtUnmanageChild(XmSelectionBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    auto* p = new PasswordPrompt{&state, record, nullptr};
    // Uses the prompt's own text field and makes it a hidden one, instead of creating another
    // beside it.
    p->field = HiddenTextWrap(XmSelectionBoxGetChild(box, XmDIALOG_TEXT), 1);
    XtAddCallback(box, XmNokCallback, PasswordAnswer, p);
    XtAddCallback(box, XmNcancelCallback, PasswordAnswer, p);
    XtManageChild(box);
}

void SiteManager(MainState& state) {
    auto* m = new ManagerBox;
    m->state = &state;
    m->dialog = FixedFormDialog(state.mainWindow, "Site Manager", 400, 400);
    Widget d = m->dialog;
    XtVaSetValues(XtParent(d), XmNtitle, "Site Manager", nullptr);
    Arg largs[1];
    XtSetArg(largs[0], XmNselectionPolicy, XmBROWSE_SELECT);
    m->list = XmCreateScrolledList(d, const_cast<char*>("slist"), largs, 1);
    // The list sits inside a scrolled window, and that is the form's child, so the attachments go
    // on the list's parent.
    XtVaSetValues(XtParent(m->list), XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
                  XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                  XmATTACH_POSITION, XmNrightPosition, 30, nullptr);
    XtManageChild(m->list);
    Widget info = TitledFrame(d, "Site Information");
    XtVaSetValues(info, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 32,
                  XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 2, XmNtopAttachment,
                  XmATTACH_FORM, XmNbottomAttachment, XmATTACH_POSITION, XmNbottomPosition, 50,
                  nullptr);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, info, nullptr);
    InfoRow(form, "Site:", 0, m->site);
    InfoRow(form, "Login:", 12, m->login);
    InfoRow(form, "Password:", 24, m->password);
    InfoRow(form, "Directory:", 36, m->directory);
    Widget cframe = TitledFrame(form, "Comment");
    XtVaSetValues(cframe, XmNtopAttachment, XmATTACH_POSITION, XmNtopPosition, 50,
                  XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 2, XmNrightAttachment,
                  XmATTACH_FORM, XmNrightOffset, 2, XmNbottomAttachment, XmATTACH_FORM,
                  XmNbottomOffset, 2, nullptr);
    m->comment = XtVaCreateManagedWidget("text", xmTextWidgetClass, cframe, XmNeditMode,
                                         XmMULTI_LINE_EDIT, XmNeditable, False, XmNwordWrap, True,
                                         XmNcursorPositionVisible, False, nullptr);
    // Offered only for a connection with origin 0, one that ConnectToSite did not make; a site
    // from the list is already kept.
    if (state.connected && state.siteOrigin == 0) {
        m->addCurrent = PlaceButton(d, "Add current site", 45, 85, 70);
        XtAddCallback(m->addCurrent, XmNactivateCallback, AddCurrentSite, m);
    }
    m->add = PlaceButton(d, "Add Site", 30, 50, 80);
    m->remove = PlaceButton(d, "Delete Site", 55, 75, 80);
    m->edit = PlaceButton(d, "Edit Site", 80, 100, 80);
    m->connect = PlaceButton(d, "Connect", 42, 62, 90);
    Widget cancel = PlaceButton(d, "Cancel", 68, 88, 90);
    XtAddCallback(m->list, XmNbrowseSelectionCallback, SiteSelected, m);
    XtAddCallback(m->list, XmNdefaultActionCallback, ManagerConnect, m);
    XtAddCallback(m->add, XmNactivateCallback, AddSite, m);
    XtAddCallback(m->edit, XmNactivateCallback, EditSite, m);
    XtAddCallback(m->remove, XmNactivateCallback, DeleteSite, m);
    XtAddCallback(m->connect, XmNactivateCallback, ManagerConnect, m);
    XtAddCallback(cancel, XmNactivateCallback, ManagerCancel, m);
    FillSiteList(*m);
    // Rows are added unselected, so nothing is chosen when the dialog first appears.
    SetSiteButtons(*m, false);
    XtManageChild(d);
}
