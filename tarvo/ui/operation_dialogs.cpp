// The Change Directory, Make Directory and Wildcard dialogs of the panes:
// each is built on first use and acts in its OK callback.
#include "app.h"
#include "control_conn.h"
#include "dialog_utils.h"
#include "dir_windows.h"
#include "fatal.h"
#include "host_cache.h"
#include "listings.h"
#include "main_window.h"
#include "other_modules.h"
#include "pane.h"
#include "pane_view.h"
#include "prefs.h"
#include "remote_cmds.h"
#include "remote_path.h"
#include "server_types.h"
#include "wildcard.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleBG.h>

namespace tarvo {

namespace {

// Both panes share one instance of each dialog. The open functions store the pane index in the
// dialog before showing it, and the callbacks read it back to learn which pane to act on.
Widget change_dialog, make_dialog, wild_dialog, wild_list, wild_text, replace_toggle, add_toggle;

// The user data holds the index itself cast to a pointer, not an address, so it must never be
// dereferenced. The cast goes through long to match the pointer's width.
int dialog_pane(Widget dialog) {
    XtPointer data = nullptr;
    XtVaGetValues(dialog, XmNuserData, &data, NULL);
    return static_cast<int>(reinterpret_cast<long>(data));
}

void set_dialog_pane(Widget dialog, int index) {
    XtVaSetValues(dialog, XmNuserData, reinterpret_cast<XtPointer>(static_cast<long>(index)), NULL);
}

// "[.]" with the insertion point inside the brackets on a VMS host.
void prime_text_field(Widget text, int index) {
    if (pane(index).system == SYS_VMS) {
        XmTextFieldSetString(text, const_cast<char*>("[.]"));
        // Position 2 lies between the dot and the closing bracket, so typing "sub" gives "[.sub]".
        XmTextFieldSetInsertionPosition(text, 2);
    } else {
        XmTextFieldSetString(text, const_cast<char*>(""));
    }
}

// The dialog is managed first because keyboard focus cannot move to a widget that is not yet on
// screen.
void show(Widget dialog, Widget focus) {
    XtManageChild(dialog);
    register_cursor_window(XtParent(dialog));
    XmProcessTraversal(focus, XmTRAVERSE_CURRENT);
}

// XmTextFieldGetString returns an allocated copy that the caller must release; XtFree accepts
// null, so one call covers both cases.
std::string field_text(Widget text) {
    char* typed = XmTextFieldGetString(text);
    std::string out = typed ? typed : "";
    XtFree(typed);
    return out;
}

void cb_help(Widget, XtPointer client, XtPointer) {
    set_status_ok();
    show_help_topic(static_cast<const char*>(client));
}

// The help topic is kept as a bare pointer for cb_help(), so it must outlive the dialog. String
// literals, as passed here, do.
Widget prompt(const char* name, const char* help_topic) {
    Arg a[1];
    XtSetArg(a[0], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    Widget d = XmCreatePromptDialog(main_widgets().main, const_cast<char*>(name), a, 1);
    XtAddCallback(d, XmNhelpCallback, cb_help, const_cast<char*>(help_topic));
    register_modal_flag(d);
    set_openlook_properties(XtParent(d));
    return d;
}

// Change Directory.

void cb_change_ok(Widget w, XtPointer, XtPointer call) {
    auto* cbs = static_cast<XmSelectionBoxCallbackStruct*>(call);
    int index = dialog_pane(w);
    std::string dir = cstring_to_text(cbs->value);
    // The selection belongs to rows of the old directory, so it is dropped before the listing
    // changes.
    clear_pane_selection(index);
    change_directory(index, dir);
}

// Make Directory.

void cb_make_ok(Widget w, XtPointer, XtPointer) {
    int index = dialog_pane(w);
    PaneRecord& p = pane(index);
    std::string name = field_text(XmSelectionBoxGetChild(w, XmDIALOG_TEXT));
    // Each way out of this callback has to pop this cursor exactly once, including the early
    // returns.
    push_busy_cursor();
    // On a VMS host the typed name is rewritten in place before it is merged with the current
    // directory; a name that cannot be converted ends the operation before any directory is made.
    if (p.system == SYS_VMS && !vms_make_dir_name(name, &name)) {
        report_warning("Unable to make directory");
        pop_cursor();
        return;
    }
    std::string path = merge_paths(p.system, p.current_dir, name);
    int r = p.host_kind == HOST_REMOTE ? make_remote_dir(index, path)
                                       : make_local_dir(index, path, 0777);
    // A lost connection is tested before other failures because it needs lost_connection() to deal
    // with the pane, not just a warning.
    if (r == R_LOST) {
        pop_cursor();
        lost_connection(index);
        return;
    }
    if (r != 0) {
        report_warning("Unable to make directory");
        pop_cursor();
        return;
    }
    if (pref_int(PREF_Enter_Dir_Upon_Creation)) {
        change_directory(index, path);
    } else {
        // When the pane stays where it is, its listing is read again to show the new directory. A
        // nonzero result is treated as a lost connection, and the updates below are skipped.
        if (refresh_pane(index, false) != 0) {
            pop_cursor();
            lost_connection(index);
            return;
        }
        update_copy_buttons();
        update_dirname_menu(index);
        update_path_window(index);
        add_dir_to_cache(index);
        update_pane_sensitivity(index);
    }
    pop_cursor();
}

// Wildcard.

void apply_wildcard(Widget dialog) {
    int index = dialog_pane(dialog);
    // Panes are numbered 0 and 1, so 1 - index is the other one. Clearing it leaves selected rows
    // in one pane at most.
    clear_pane_selection(1 - index);
    std::string text = field_text(wild_text);
    std::string pattern = text;
    size_t b = text.find_first_not_of(' ');
    // The pattern is the first word typed, and the rest of the line is ignored for matching. For "
    // *.c  old", b is 2 and e is 5, giving "*.c", while the cache receives the whole line. Blank
    // input is matched as typed and not cached.
    if (b != std::string::npos) {
        size_t e = text.find(' ', b);
        pattern = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
        if (pref_int(PREF_Add_To_Cache)) add_to_cache(CACHE_WILDCARD, pane(index).host_text, text);
    }
    // Replace mode starts from an empty selection; add mode keeps the rows already selected.
    if (XmToggleButtonGadgetGetState(replace_toggle)) clear_pane_selection(index);
    Widget list = pane_widgets(index).dir_list;
    const auto& rows = pane_row_names(index);
    const PaneRecord& p = pane(index);
    bool shown = table_shown(index), any = false;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        // A copy, because strip_type_symbol() edits the name and the pane's own row must keep its
        // symbol.
        std::string name = rows[i];
        strip_type_symbol(p.system, p.server, name);
        if (!wildcard_match(name, pattern)) continue;
        any = true;
        // List positions start at 1, so row 0 is position 1. Passing False suppresses the list's
        // selection callback; the buttons are updated once after the loop instead.
        if (!XmListPosSelected(list, i + 1)) XmListSelectPos(list, i + 1, False);
        if (shown) set_table_cell(index, i, true);
    }
    if (!any) report_warning("No match.");
    update_copy_buttons();
    update_pane_sensitivity(0);
    update_pane_sensitivity(1);
    // Needed for the path through cb_wild_default(), where no OK press makes Motif take the dialog
    // down.
    XtUnmanageChild(dialog);
}

void cb_wild_ok(Widget w, XtPointer, XtPointer) {
    apply_wildcard(w);
}

// The widget passed in is not the dialog that carries the pane index, so the stored dialog is
// used.
void cb_wild_default(Widget, XtPointer, XtPointer) {
    apply_wildcard(wild_dialog);
}

void build_wildcard() {
    if (wild_dialog) return;
    wild_dialog = prompt("wildcard", "Wildcard");
    // The prompt's own label and text field are hidden because the history list built below brings
    // its own text field.
    XtUnmanageChild(XmSelectionBoxGetChild(wild_dialog, XmDIALOG_SELECTION_LABEL));
    XtUnmanageChild(XmSelectionBoxGetChild(wild_dialog, XmDIALOG_TEXT));
    XtUnmanageChild(XmSelectionBoxGetChild(wild_dialog, XmDIALOG_CANCEL_BUTTON));
    XtAddCallback(wild_dialog, XmNokCallback, cb_wild_ok, nullptr);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, wild_dialog, NULL);
    HistoryList h = build_history_list(form, cb_wild_default);
    wild_list = h.list;
    wild_text = h.text;
    Widget frame = XtVaCreateManagedWidget("radioBoxFrame", xmFrameWidgetClass, form,
                                           XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                                           wild_text, XmNtopOffset, 8, XmNleftAttachment,
                                           XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, NULL);
    Widget box = XmCreateRadioBox(frame, const_cast<char*>("radioBox"), nullptr, 0);
    XtManageChild(box);
    // A preference of 1 starts in add mode and any other value in replace mode. It is read only
    // when the dialog is built, so later openings keep the user's last choice.
    bool add_mode = pref_int(PREF_Initial_Wildcard_Mode) == 1;
    replace_toggle = XtVaCreateManagedWidget("replaceToggle", xmToggleButtonGadgetClass, box,
                                             XmNset, add_mode ? False : True, NULL);
    add_toggle = XtVaCreateManagedWidget("addToggle", xmToggleButtonGadgetClass, box, XmNset,
                                         add_mode ? True : False, NULL);
}

} // namespace

void create_change_dir_dialog() {
    if (!change_dialog) {
        Arg a[1];
        XtSetArg(a[0], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
        change_dialog =
            XmCreateSelectionDialog(main_widgets().main, const_cast<char*>("changeDir"), a, 1);
        XtUnmanageChild(XmSelectionBoxGetChild(change_dialog, XmDIALOG_APPLY_BUTTON));
        XtAddCallback(change_dialog, XmNokCallback, cb_change_ok, nullptr);
        XtAddCallback(change_dialog, XmNhelpCallback, cb_help,
                      const_cast<char*>("Change Directory"));
        list_background(XmSelectionBoxGetChild(change_dialog, XmDIALOG_LIST));
        register_modal_flag(change_dialog);
        set_openlook_properties(XtParent(change_dialog));
    }
}

void open_change_dir(int index) {
    set_status_ok();
    create_change_dir_dialog();
    set_dialog_pane(change_dialog, index);
    Widget list = XmSelectionBoxGetChild(change_dialog, XmDIALOG_LIST);
    // Refilled at every opening, since the cached directories depend on the host of the pane being
    // served.
    set_list_items(list, retrieve_cache(CACHE_DIRECTORY, pane(index).host_text,
                                        pref_int(PREF_Sort_Caches) != 0));
    XmListDeselectAllItems(list);
    Widget text = XmSelectionBoxGetChild(change_dialog, XmDIALOG_TEXT);
    prime_text_field(text, index);
    show(change_dialog, text);
}

void open_make_dir(int index) {
    set_status_ok();
    if (!make_dialog) {
        make_dialog = prompt("makeDir", "Make Directory");
        // Added only when the dialog is built; adding it at every opening would run cb_make_ok()
        // several times for one press.
        XtAddCallback(make_dialog, XmNokCallback, cb_make_ok, nullptr);
    }
    set_dialog_pane(make_dialog, index);
    Widget text = XmSelectionBoxGetChild(make_dialog, XmDIALOG_TEXT);
    prime_text_field(text, index);
    show(make_dialog, text);
}

void open_wildcard(int index) {
    set_status_ok();
    build_wildcard();
    set_list_items(wild_list, retrieve_cache(CACHE_WILDCARD, pane(index).host_text,
                                             pref_int(PREF_Sort_Caches) != 0));
    XmTextFieldSetString(wild_text, const_cast<char*>(""));
    set_dialog_pane(wild_dialog, index);
    show(wild_dialog, wild_text);
}

} // namespace tarvo
