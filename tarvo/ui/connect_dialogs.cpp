// Connect, password and account dialogs (see connect_dialogs.h).
#include "connect_dialogs.h"

#include "app.h"
#include "control_conn.h"
#include "diag_log.h"
#include "dialog_utils.h"
#include "fatal.h"
#include "host_cache.h"
#include "login.h"
#include "main_window.h"
#include "other_modules.h"
#include "pane.h"
#include "pane_view.h"
#include "password_mask.h"
#include "prefs.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace tarvo {

namespace {

// Collects what a login needs, either host, user and password in a connect dialog or a password or
// account asked for on its own, and can also put a pane on the local host without a dialog.
// Dialogs are built on first use and kept, so their fields are reset at each opening. The connect
// dialogs work through callbacks: the pane number waits in XmNuserData until connect_ok reads it,
// checks the fields and connects. The secret dialogs block their caller in wait_for_answer until a
// callback stores an answer, using state shared by the whole file.
struct ConnectDialog {
    Widget dialog = nullptr, host_list, host_name, user_name, password;
};
ConnectDialog connect_dialogs[2]; // 0 rConnect, 1 aConnect

Widget password_dialog, password_text, account_dialog, account_text;
// 0 while the question is open, 1 after OK and 2 after Cancel or closing the window.
int password_answer, account_answer;
// Holds 100 characters and the closing zero; hidden_len does not count the zero.
char hidden[101];
int hidden_len;

ConnectDialog& which(bool anonymous) {
    return connect_dialogs[anonymous ? 1 : 0];
}

// Motif returns an allocated copy, which is released here once the string has been built from it.
std::string field_text(Widget w) {
    char* s = XmTextFieldGetString(w);
    std::string out = s ? s : "";
    XtFree(s);
    return out;
}

void cb_single_selection(Widget list, XtPointer client, XtPointer call) {
    bool anonymous = client != nullptr;
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    // In a single-select list a click on the selected entry deselects it. Selecting it again keeps
    // an entry chosen, and False stops this callback from being run a second time.
    if (cbs->selected_item_count == 0) XmListSelectPos(list, cbs->item_position, False);
    XmStringTable items = nullptr;
    int count = 0;
    // Read from the widget and not from cbs, which describes the state before the reselection. The
    // items belong to the list and must not be freed.
    XtVaGetValues(list, XmNselectedItems, &items, XmNselectedItemCount, &count, NULL);
    if (count < 1) return;
    std::string host, user;
    // The list is filled from host_user_entries alone, so an entry that does not parse is a
    // program error and not bad input.
    if (parse_host_user_entry(cstring_to_text(items[0]), &host, &user) != 0)
        fatal_error(anonymous ? "Trouble in cb_aconnect_single_selection()"
                              : "Trouble in cb_rconnect_single_selection()");
    ConnectDialog& d = which(anonymous);
    XmTextFieldSetString(d.host_name, (char*)host.c_str());
    XmTextFieldSetString(d.user_name, (char*)user.c_str());
}

void connect_ok(bool anonymous);

void cb_default_action(Widget, XtPointer client, XtPointer call) {
    bool anonymous = client != nullptr;
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    if (cbs->reason != XmCR_DEFAULT_ACTION)
        fatal_error(anonymous ? "Programming bug in cb_aconnect_def_action()"
                              : "Programming bug in cb_rconnect_def_action()");
    // Return is left to the dialog's default button.
    if (cbs->event && cbs->event->type == KeyPress) return;
    // By now the first click of the double-click has let cb_single_selection fill the fields, so
    // this can go on as if OK had been pressed.
    XtUnmanageChild(which(anonymous).dialog);
    connect_ok(anonymous);
}

void cb_ok(Widget, XtPointer client, XtPointer) {
    connect_ok(client != nullptr);
}

void cb_help(Widget, XtPointer client, XtPointer) {
    set_status_ok();
    show_help_topic(client ? "Connect to Anonymous" : "Connect to Remote Host");
}

// An empty string is blank too, but a tab is not.
bool blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

void connect_ok(bool anonymous) {
    ConnectDialog& d = which(anonymous);
    // Unmanaging only hides the dialog, so its fields and user data can still be read below.
    XtUnmanageChild(d.dialog);
    set_status_ok();
    XtPointer data = nullptr;
    XtVaGetValues(d.dialog, XmNuserData, &data, NULL);
    // The pane number is the pointer's value and not an address, so null stands for pane 0.
    int p = static_cast<int>(reinterpret_cast<long>(data));
    std::string user = field_text(d.user_name);
    if (blank(user)) return report_warning("Unable to log onto FTP server.  No user name.");
    std::string host_field = field_text(d.host_name);
    std::string host;
    int port;
    // Parsed only to reject a bad field early: the cache and do_connect are given the whole text,
    // including any port.
    int r = parse_host_and_port(host_field, &host, &port);
    if (r == -1) return report_warning("Unable to log onto FTP server.  No host name.");
    if (r == -2) return report_warning("Unable to log onto FTP server.  Bad port format.");
    // Done before the connection is tried, so the entry is added even when the login then fails.
    if (pref_int(PREF_Add_To_Cache)) add_to_cache(host_field, user);
    std::optional<MaskedPassword> masked;
    if (anonymous) {
        std::string pw = field_text(d.password);
        size_t b = pw.find_first_not_of(' ');
        // A field with nothing but spaces leaves masked unset.
        if (b != std::string::npos) {
            size_t e = pw.find(' ', b);
            std::string word = pw.substr(0, e);
            masked = mask_password(word);
            wipe(word);
        }
        wipe(pw);
        // A password too long to mask is asked for again.
    }
    if (do_connect(p, host_field, user, masked, std::nullopt, d.dialog) != 0) return;
    push_busy_cursor();
    // Both ways out pop the busy cursor once, which brings the stack back to its earlier depth.
    if (refresh_pane(p, false) < 0) {
        pop_cursor();
        lost_connection(p);
        return;
    }
    connection_follow_up(p, true);
    pop_cursor();
}

// Every edit replaces the field from its start position onwards; the field
// shows "%" for each character and the typed text stays in `hidden`.
void cb_password_modify(Widget, XtPointer, XtPointer call) {
    auto* cbs = static_cast<XmTextVerifyCallbackStruct*>(call);
    int start = static_cast<int>(cbs->startPos);
    if (start > hidden_len) start = hidden_len;
    int length = cbs->text && cbs->text->ptr ? cbs->text->length : 0;
    // Refuses the whole edit when it does not fit: three characters pasted at position 98 would
    // make 101, so neither the field nor the hidden text changes.
    if (start + length > 100) {
        cbs->doit = False;
        return;
    }
    // Stretching the edit to the end of the field keeps both texts the same length. With five
    // characters typed and the cursor after the second, a new one leaves three in each.
    cbs->endPos = hidden_len;
    hidden_len = start;
    for (int i = 0; i < length; ++i) {
        // Saved before it is masked, because Motif inserts the changed buffer into the field.
        hidden[hidden_len++] = cbs->text->ptr[i];
        cbs->text->ptr[i] = '%';
    }
    hidden[hidden_len] = '\0';
}

void cb_answer(Widget, XtPointer client, XtPointer) {
    auto* answer = static_cast<int*>(client);
    *answer = 1;
}
void cb_cancel_answer(Widget w, XtPointer client, XtPointer) {
    auto* answer = static_cast<int*>(client);
    *answer = 2;
    // The Cancel button passes the dialog itself as w. For any other widget the address of the
    // answer tells which of the two dialogs is meant.
    Widget dialog = w == password_dialog || w == account_dialog ? w : nullptr;
    if (!dialog) dialog = client == &password_answer ? password_dialog : account_dialog;
    XtUnmanageChild(dialog);
}

void cb_map_centre(Widget w, XtPointer, XtPointer) {
    // The ask functions leave the widget to centre over in XmNuserData; with null the dialog is
    // not moved.
    XtPointer over = nullptr;
    XtVaGetValues(w, XmNuserData, &over, NULL);
    if (over) centre_over(XtParent(w), XtParent(static_cast<Widget>(over)));
}

Widget make_secret_dialog(const char* name, int* answer, Widget* text) {
    Arg a[2];
    XtSetArg(a[0], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    // Stops Motif from placing the dialog itself, since cb_map_centre does that when it is mapped.
    XtSetArg(a[1], XmNdefaultPosition, False);
    Widget d = XmCreatePromptDialog(app().toplevel, (char*)name, a, 2);
    XtUnmanageChild(XmSelectionBoxGetChild(d, XmDIALOG_HELP_BUTTON));
    *text = XmSelectionBoxGetChild(d, XmDIALOG_TEXT);
    XtAddCallback(d, XmNokCallback, cb_answer, answer);
    XtAddCallback(d, XmNcancelCallback, cb_cancel_answer, answer);
    XtAddCallback(d, XmNmapCallback, cb_map_centre, nullptr);
    set_wm_close(d, cb_cancel_answer, answer);
    // Realizing the shell gives it an X window before its properties are set.
    XtRealizeWidget(XtParent(d));
    set_openlook_properties(d);
    return d;
}

} // namespace

void create_connect_dialog(bool anonymous) {
    ConnectDialog& d = which(anonymous);
    if (d.dialog) return;
    Arg a[1];
    XtSetArg(a[0], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    d.dialog =
        XmCreatePromptDialog(app().toplevel, (char*)(anonymous ? "aConnect" : "rConnect"), a, 1);
    // The prompt dialog is used for its frame and buttons; its own label and text field give way
    // to the form below.
    XtUnmanageChild(XmSelectionBoxGetChild(d.dialog, XmDIALOG_SELECTION_LABEL));
    XtUnmanageChild(XmSelectionBoxGetChild(d.dialog, XmDIALOG_TEXT));
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, d.dialog, XmNwidth, 250, NULL);
    // Stacks the rows of the form, each at full width under the one before. A null above puts the
    // row at the top.
    auto attach_below = [](Widget w, Widget above) {
        XtVaSetValues(w, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, NULL);
        if (above)
            XtVaSetValues(w, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, NULL);
        else
            XtVaSetValues(w, XmNtopAttachment, XmATTACH_FORM, NULL);
    };
    Widget l1 = XtVaCreateManagedWidget("hostListLabel", xmLabelWidgetClass, form, XmNalignment,
                                        XmALIGNMENT_BEGINNING, NULL);
    attach_below(l1, nullptr);
    Arg la[2];
    XtSetArg(la[0], XmNselectionPolicy, XmSINGLE_SELECT);
    XtSetArg(la[1], XmNlistSizePolicy, XmCONSTANT);
    d.host_list = XmCreateScrolledList(form, (char*)"hostList", la, 2);
    // The parent of a scrolled list is its scrolled window, and that is the child the form has to
    // place.
    attach_below(XtParent(d.host_list), l1);
    XtManageChild(d.host_list);
    // The callbacks only test this for null, which means the dialog for named users.
    XtPointer client = anonymous ? (XtPointer)1 : nullptr;
    XtAddCallback(d.host_list, XmNsingleSelectionCallback, cb_single_selection, client);
    XtAddCallback(d.host_list, XmNdefaultActionCallback, cb_default_action, client);
    list_background(d.host_list);
    Widget l2 = XtVaCreateManagedWidget("hostNameLabel", xmLabelWidgetClass, form, XmNalignment,
                                        XmALIGNMENT_BEGINNING, NULL);
    attach_below(l2, XtParent(d.host_list));
    d.host_name = XtVaCreateManagedWidget("hostName", xmTextFieldWidgetClass, form, NULL);
    attach_below(d.host_name, l2);
    Widget l3 = XtVaCreateManagedWidget("userNameLabel", xmLabelWidgetClass, form, XmNalignment,
                                        XmALIGNMENT_BEGINNING, NULL);
    attach_below(l3, d.host_name);
    d.user_name = XtVaCreateManagedWidget("userName", xmTextFieldWidgetClass, form, NULL);
    attach_below(d.user_name, l3);
    text_background(d.host_name, vertical_scroll_bar(d.host_list));
    text_background(d.user_name, vertical_scroll_bar(d.host_list));
    // In the other dialog d.password stays null, so it may be used only when anonymous is true.
    if (anonymous) {
        Widget l4 = XtVaCreateManagedWidget("passwordLabel", xmLabelWidgetClass, form, XmNalignment,
                                            XmALIGNMENT_BEGINNING, NULL);
        attach_below(l4, d.user_name);
        d.password = XtVaCreateManagedWidget("password", xmTextFieldWidgetClass, form, NULL);
        attach_below(d.password, l4);
        text_background(d.password, vertical_scroll_bar(d.host_list));
    }
    XtAddCallback(d.dialog, XmNokCallback, cb_ok, client);
    XtAddCallback(d.dialog, XmNhelpCallback, cb_help, client);
    register_modal_flag(d.dialog);
    XtRealizeWidget(XtParent(d.dialog));
    set_openlook_properties(d.dialog);
}

void open_connect_dialog(int p, bool anonymous) {
    set_status_ok();
    // The old connection goes before the dialog opens, so Cancel does not bring it back.
    if (pane(p).host_kind != HOST_NONE) disconnect_pane(p);
    create_connect_dialog(anonymous);
    ConnectDialog& d = which(anonymous);
    XtVaSetValues(d.dialog, XmNuserData, reinterpret_cast<XtPointer>(static_cast<long>(p)), NULL);
    XmListDeleteAllItems(d.host_list);
    for (const auto& entry : host_user_entries(anonymous)) {
        XmString s = XmStringCreateSimple((char*)entry.c_str());
        // Position 0 appends, which keeps the order of the entries. The list stores its own copy,
        // so the string can be freed at once.
        XmListAddItemUnselected(d.host_list, s, 0);
        XmStringFree(s);
    }
    XmTextFieldSetString(d.host_name, (char*)"");
    if (anonymous) {
        XmTextFieldSetString(d.user_name, (char*)"anonymous");
        XmTextFieldSetString(d.password, (char*)pref_text(PREF_Anonymous_Ftp_Password).c_str());
    } else {
        // Without USER the field starts empty, and connect_ok warns if it is left so.
        const char* user = std::getenv("USER");
        XmTextFieldSetString(d.user_name, (char*)(user ? user : ""));
    }
    XtManageChild(d.dialog);
    register_cursor_window(XtParent(d.dialog));
    XmProcessTraversal(d.host_name, XmTRAVERSE_CURRENT);
}

// Blocks its caller while events are still dispatched. OK with nothing typed gives an empty
// string, whereas Cancel gives no value.
std::optional<std::string> ask_password(void* over) {
    if (!password_dialog) {
        password_dialog = make_secret_dialog("password", &password_answer, &password_text);
        XtAddCallback(password_text, XmNmodifyVerifyCallback, cb_password_modify, nullptr);
    }
    XtVaSetValues(password_dialog, XmNuserData, over, NULL);
    XmTextFieldSetString(password_text, (char*)"");
    // Cleared after the field, since XmTextFieldSetString itself runs cb_password_modify. Unlike a
    // plain memset, explicit_bzero is not optimized away.
    explicit_bzero(hidden, sizeof hidden);
    hidden_len = 0;
    // Must be reset before the wait, or the last answer would end it at once.
    password_answer = 0;
    XtManageChild(password_dialog);
    // The caller may be showing the busy cursor; the arrow covers it until the question is
    // answered.
    push_normal_cursor();
    register_cursor_window(XtParent(password_dialog));
    XmProcessTraversal(password_text, XmTRAVERSE_CURRENT);
    wait_for_answer(password_answer);
    pop_cursor();
    XtUnmanageChild(password_dialog);
    if (password_answer != 1) {
        explicit_bzero(hidden, sizeof hidden);
        hidden_len = 0;
        return std::nullopt;
    }
    // Copied out before the buffer is zeroed.
    std::string out(hidden, static_cast<size_t>(hidden_len));
    explicit_bzero(hidden, sizeof hidden);
    hidden_len = 0;
    return out;
}

std::optional<std::string> ask_account(void* over) {
    if (!account_dialog)
        account_dialog = make_secret_dialog("account", &account_answer, &account_text);
    XtVaSetValues(account_dialog, XmNuserData, over, NULL);
    XmTextFieldSetString(account_text, (char*)"");
    account_answer = 0;
    XtManageChild(account_dialog);
    push_normal_cursor();
    register_cursor_window(XtParent(account_dialog));
    XmProcessTraversal(account_text, XmTRAVERSE_CURRENT);
    wait_for_answer(account_answer);
    pop_cursor();
    XtUnmanageChild(account_dialog);
    if (account_answer != 1) return std::nullopt;
    // This dialog has no modify callback, so the account is shown as typed and can be read from
    // the field.
    std::string out = field_text(account_text);
    // Keeps the account from staying behind in the hidden dialog.
    XmTextFieldSetString(account_text, (char*)"");
    return out;
}

void connect_to_local(int p) {
    PaneRecord& r = pane(p);
    r.host_kind = HOST_LOCAL;
    r.system = 0;
    r.server = 0;
    auto host = local_host_name();
    if (!host) fatal_error("Trouble in local_host_name()");
    r.host_text = *host;
    // Takes the effective user, whose rights apply to file access. Without a password entry the
    // name is left empty.
    const passwd* pw = ::getpwuid(::geteuid());
    r.user = pw && pw->pw_name ? pw->pw_name : "";
    const char* home = std::getenv("HOME");
    auto use_home = [&] { r.current_dir = home ? home : ""; };
    if (pref_int(PREF_Use_Last_Dir_At_Login)) {
        auto cached = directory_cache(r.host_text);
        if (!cached.empty()) {
            // The chdir also serves as the test whether the cached directory can still be entered;
            // if not, the pane warns and starts in the home directory.
            if (::chdir(cached.front().c_str()) == 0) {
                r.current_dir = cached.front();
            } else {
                log_local_error(p, cached.front());
                report_warning("Unable to change directory to " + cached.front());
                use_home();
            }
        } else {
            use_home();
        }
    } else {
        use_home();
    }
    r.last_move.reset();
    // There is no connection to lose here, so a failed listing is fatal, unlike in connect_ok.
    if (refresh_pane(p, false) < 0) fatal_error("*** Bug in connect_to_local()");
    connection_follow_up(p, true);
}

} // namespace tarvo
