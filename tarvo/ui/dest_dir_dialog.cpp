// The destination-directory chooser: a list of the directory's entries and
// a path menu, browsed by double-clicks until OK or Cancel.
#include "dest_dir.h"

#include "app.h"
#include "control_conn.h"
#include "dialog_utils.h"
#include "fatal.h"
#include "listings.h"
#include "main_window.h"
#include "pane.h"
#include "pane_view.h"
#include "prefs.h"
#include "remote_cmds.h"
#include "remote_path.h"
#include "server_types.h"

#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/SelectioB.h>
#include <cstdlib>

namespace tarvo {

namespace {

// Lets the user browse to a directory, on the local host or on a pane's remote one, and returns
// the directory on show when OK is pressed. get_destination_dir sets up the shared Chooser, enters
// the first directory and then waits while callbacks do the browsing. A double-click or a menu
// choice is turned into a path for browse, and move_to enters it, reads back its name, lists it
// and rebuilds the path menu. There is one Chooser, so only one choice can run at a time.
enum { ANSWER_NONE = 0, ANSWER_OK = 1, ANSWER_CANCEL = 2 };

// The widgets are built once and reused, while the other fields are set afresh for each choice.
// current holds the directory name as read back after a move, not as it was asked for.
struct Chooser {
    Widget dialog = nullptr, dir_name = nullptr, list = nullptr;
    Widget entries[20] = {};
    int pane = 0;
    bool remote = false;
    int system = SYS_UNIX, server = 0;
    std::string current;
    int answer = ANSWER_NONE;
} c;

// Shows the deepest directory first. With links a, b and c, entry 0 shows c and stores 3, and
// entry 2 shows a and stores 1; cb_path_entry takes that number as the count of links to keep.
// Beyond 20 links the topmost ones get no entry.
void rebuild_path_menu() {
    Links links = path_to_links(c.system, c.current);
    size_t n = links.size();
    for (size_t j = 0; j < 20; ++j) {
        if (j >= n) {
            XtUnmanageChild(c.entries[j]);
            continue;
        }
        std::string label = links[n - 1 - j];
        // work.dir is shown as work, but a name that is just .dir stays, since its label would be
        // empty. Only the label is shortened, not the path.
        if (c.system == SYS_VMS && label.size() > 4 && label.ends_with(".dir"))
            label.resize(label.size() - 4);
        set_text_resource(c.entries[j], XmNlabelString, label);
        XtVaSetValues(c.entries[j], XmNuserData, (XtPointer)(long)(n - j), NULL);
        XtManageChild(c.entries[j]);
    }
    // The closed option menu shows its history entry, here the current directory.
    XtVaSetValues(c.dir_name, XmNmenuHistory, c.entries[0], NULL);
}

int move_to(const std::string& dir);

// The local host could not be read where it was asked: say so and go home.
int local_fallback(const std::string& message, const std::string& dir) {
    report_warning(message);
    const char* home = std::getenv("HOME");
    // Comparing with home ends the recursion: when home cannot be read either, move_to comes back
    // here with dir equal to home.
    if (!home || !*home || dir == home) return R_FAIL;
    return move_to(home);
}

// 0, -1 (not entered) or -3 (connection lost).
int move_to(const std::string& dir) {
    std::string now;
    StringArray names;
    bool symbols = pref_int(PREF_Symbols_On_Dir_Entries) != 0;
    if (c.remote) {
        // A refused change only fails the move, but once the change has worked, an error in either
        // of the next two commands counts as a lost connection.
        int r = change_remote_dir(c.pane, dir, true, true);
        if (r == R_LOST) return R_LOST;
        if (r != 0) return R_FAIL;
        if (print_working_dir(c.pane, &now) != 0) return R_LOST;
        if (remote_short_list(c.pane, now, &names, symbols) != 0) return R_LOST;
    } else {
        if (change_local_dir(c.pane, dir, true) != 0) return R_FAIL;
        if (get_local_dir(&now) != 0)
            return local_fallback("Unable to get local working directory", dir);
        if (local_short_list(now, &names, symbols) != 0)
            return local_fallback("Unable to get local directory list", dir);
    }
    // The chooser is changed only after the listing has been read, so a move that fails leaves the
    // old directory and list on show.
    c.current = now;
    XmListDeleteAllItems(c.list);
    for (const auto& n : names) {
        XmString s = text_to_cstring(n);
        // Position 0 appends, and the list keeps its own copy of the string.
        XmListAddItemUnselected(c.list, s, 0);
        XmStringFree(s);
    }
    rebuild_path_menu();
    return 0;
}

void browse(const std::string& dir) {
    set_status_ok();
    push_busy_cursor();
    int r = move_to(dir);
    pop_cursor();
    if (r == R_LOST) {
        XtUnmanageChild(c.dialog);
        // Ends the wait in get_destination_dir, which then returns no directory.
        c.answer = ANSWER_CANCEL;
        lost_connection(c.pane);
    } else if (r != 0) {
        report_warning("Unable to change directory");
    }
}

void cb_path_entry(Widget w, XtPointer, XtPointer) {
    XtPointer data = nullptr;
    XtVaGetValues(w, XmNuserData, &data, NULL);
    // The number of leading links to keep, as stored by rebuild_path_menu.
    size_t k = static_cast<size_t>(reinterpret_cast<long>(data));
    Links links = path_to_links(c.system, c.current);
    if (k > links.size()) k = links.size();
    browse(links_to_path(c.system, links, k));
}

void cb_list_default(Widget, XtPointer, XtPointer call) {
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    std::string name = cstring_to_text(cbs->item);
    // A type symbol is not part of the name, so it comes off before the name is joined to the
    // current path.
    strip_type_symbol(c.system, c.server, name);
    browse(merge_paths(c.system, c.current, name));
}

void cb_answer(Widget, XtPointer client, XtPointer) {
    c.answer = static_cast<int>(reinterpret_cast<long>(client));
}

void build() {
    if (c.dialog) return;
    Arg a[3];
    XtSetArg(a[0], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    XtSetArg(a[1], XmNdefaultPosition, False);
    // The buttons only store an answer; get_destination_dir takes the dialog down after its wait.
    XtSetArg(a[2], XmNautoUnmanage, False);
    c.dialog = XmCreatePromptDialog(main_widgets().main, (char*)"destdir", a, 3);
    XtUnmanageChild(XmSelectionBoxGetChild(c.dialog, XmDIALOG_SELECTION_LABEL));
    XtUnmanageChild(XmSelectionBoxGetChild(c.dialog, XmDIALOG_TEXT));
    XtUnmanageChild(XmSelectionBoxGetChild(c.dialog, XmDIALOG_HELP_BUTTON));
    XtAddCallback(c.dialog, XmNokCallback, cb_answer, (XtPointer)ANSWER_OK);
    XtAddCallback(c.dialog, XmNcancelCallback, cb_answer, (XtPointer)ANSWER_CANCEL);
    set_wm_close(XtParent(c.dialog), cb_answer, (XtPointer)ANSWER_CANCEL);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, c.dialog, NULL);
    Widget ins = XtVaCreateManagedWidget("instruction", xmLabelGadgetClass, form, XmNtopAttachment,
                                         XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, NULL);
    Widget name_form = XtVaCreateManagedWidget("dirNameForm", xmFormWidgetClass, form,
                                               XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, ins,
                                               XmNtopOffset, 8, XmNleftAttachment, XmATTACH_FORM,
                                               XmNrightAttachment, XmATTACH_FORM, NULL);
    Widget menu = XmCreatePulldownMenu(name_form, (char*)"dirNameMenu", nullptr, 0);
    // All entries are made here, unmanaged; later moves only relabel, show or hide them.
    for (auto& e : c.entries) {
        e = XtVaCreateWidget("Dummy", xmPushButtonGadgetClass, menu, NULL);
        XtAddCallback(e, XmNactivateCallback, cb_path_entry, nullptr);
    }
    XtManageChild(c.entries[0]);
    Arg oa[1];
    XtSetArg(oa[0], XmNsubMenuId, menu);
    c.dir_name = XmCreateOptionMenu(name_form, (char*)"dirName", oa, 1);
    XtManageChild(c.dir_name);
    Arg la[1];
    XtSetArg(la[0], XmNlistSizePolicy, XmCONSTANT);
    c.list = XmCreateScrolledList(form, (char*)"dirList", la, 1);
    XtVaSetValues(XtParent(c.list), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, name_form,
                  XmNtopOffset, 8, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                  XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, NULL);
    XtManageChild(c.list);
    list_background(c.list);
    XtAddCallback(c.list, XmNdefaultActionCallback, cb_list_default, nullptr);
    register_modal_flag(c.dialog);
    set_openlook_properties(XtParent(c.dialog));
}

} // namespace

std::optional<std::string> get_destination_dir(int index, bool remote,
                                               const std::optional<std::string>& start_dir,
                                               const std::optional<std::string>& fallback_dir,
                                               Widget centre) {
    c.pane = index;
    c.remote = remote;
    // Local browsing follows Unix path rules, whatever system the pane is connected to.
    c.system = remote ? pane(index).system : SYS_UNIX;
    c.server = remote ? pane(index).server : 0;
    c.current.clear();
    // Has to come before the first move_to, which fills the list and the menu.
    build();
    // Starting from failure sends a call without start_dir straight to the fallback.
    int r = R_FAIL;
    if (start_dir) {
        push_busy_cursor();
        r = move_to(*start_dir);
        pop_cursor();
        if (r == R_LOST) {
            lost_connection(index);
            return std::nullopt;
        }
    }
    if (r != 0 && fallback_dir) {
        push_busy_cursor();
        r = move_to(*fallback_dir);
        pop_cursor();
        if (r < 0) {
            lost_connection(index);
            return std::nullopt;
        }
    }
    if (!start_dir && !fallback_dir) fatal_error("Trouble in get_destination_dir()");
    if (centre) centre_over(c.dialog, centre);
    XtManageChild(c.dialog);
    register_cursor_window(XtParent(c.dialog));
    // An answer left from the previous choice would end the wait at once.
    c.answer = ANSWER_NONE;
    wait_for_answer(c.answer);
    // After a lost connection browse has already unmanaged the dialog.
    if (XtIsManaged(c.dialog)) XtUnmanageChild(c.dialog);
    if (c.answer != ANSWER_OK) return std::nullopt;
    // The result is the directory that was entered last; an entry merely selected in the list does
    // not count.
    return c.current;
}

} // namespace tarvo
