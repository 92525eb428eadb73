// Send Quoted Command: the dialog, and the sequence that sends one command
// per idle call under the multipurpose monitor.
#include "app.h"
#include "control_conn.h"
#include "diag_log.h"
#include "dialog_utils.h"
#include "engine_hooks.h"
#include "fatal.h"
#include "host_cache.h"
#include "main_window.h"
#include "monitors.h"
#include "other_modules.h"
#include "pane.h"
#include "pane_view.h"
#include "prefs.h"
#include "quoted_command.h"
#include "remote_cmds.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>
#include <deque>

namespace tarvo {

namespace {

// Takes one command line from a modal prompt and works it off as a queue in an Xt work procedure.
// open_quote() prepares the connection, fills the history list and records the pane in quote_pane.
// send() then turns the typed text into one command, or into several when it uses the placeholder,
// and stores them in pending. quote_work_proc() takes one command from pending per call, and
// end_sequence() undoes the busy state that send() set up. The widgets, quote_pane and pending are
// shared by these functions, so there is room for a single sequence at a time.
Widget dialog, list, text;
int quote_pane = 0;
std::deque<std::string> pending;

// What the monitor and the warnings may show of a command.
std::string shown(const std::string& command) {
    return is_secret_command(command) ? hide_secret(command) : command;
}

// Both ways out of the work procedure come through here, because the busy cursor and the
// insensitive controls set by send() are undone nowhere else. With lost set, the button and pane
// updates are skipped and lost_connection() runs last, after the monitor and the cursor are gone.
void end_sequence(bool lost, bool aborted) {
    pending.clear();
    hide_mp_monitor();
    if (aborted) hide_abort_notice();
    set_controls_sensitive(true);
    clear_pane_selection(quote_pane);
    if (!lost) {
        update_copy_buttons();
        update_pane_sensitivity(quote_pane);
    }
    if (pref_int(PREF_Beep_When_Ops_Done)) ring_bell();
    pop_cursor();
    if (lost) lost_connection(quote_pane);
}

Boolean quote_work_proc(XtPointer) {
    bool aborted = operation_abort_flag();
    // The abort flag is read once at the start of a call, so an abort takes effect between
    // commands: one that is already being sent runs to its end.
    if (!pending.empty() && !aborted) {
        std::string command = pending.front();
        pending.pop_front();
        mp_monitor_set_path(shown(command));
        int r = send_quoted_command(quote_pane, command);
        if (r == R_LOST) {
            end_sequence(true, false);
            // True makes Xt remove the work procedure, while False has it called again at the next
            // idle moment.
            return True;
        }
        // Any other negative result costs this command alone. If the second of three fails, the
        // third is still sent.
        if (r < 0) report_warning("Unable to issue quoted command: '" + shown(command) + "'");
        return False;
    }
    if (aborted) {
        hide_abort_notice();
        report_warning("Quoted command(s) aborted");
    }
    end_sequence(false, aborted);
    return True;
}

std::string field_text() {
    char* typed = XmTextFieldGetString(text);
    std::string out = typed ? typed : "";
    // Motif hands over a copy that the caller must free, so the text goes into the string first.
    // XtFree accepts null.
    XtFree(typed);
    return out;
}

void send() {
    int index = quote_pane;
    std::string command = field_text();
    // Every command is remembered, whatever Add_To_Cache says; a password is not.
    if (!is_secret_command(command)) add_to_cache(CACHE_QUOTE, pane(index).host_text, command);
    std::string placeholder = pref_text(PREF_Quote_Placeholder);
    // Without the placeholder the typed command is the whole queue. With it, this vector is
    // replaced by the expansion over the selected names.
    std::vector<std::string> commands{command};
    if (uses_placeholder(command, placeholder)) {
        // The two early returns below leave the dialog closed, with nothing queued and the
        // controls untouched.
        XtUnmanageChild(dialog);
        if (selected_count(index) == 0) {
            report_warning("A placeholder is used, but no items are selected.");
            return;
        }
        if (pref_int(PREF_Inquire_On_Quote) &&
            !verify_selection(index, "Do you really want to operate on these items?"))
            return;
        commands = expand_quoted_command(command, placeholder, selected_names(index));
    }
    pending.assign(commands.begin(), commands.end());
    push_busy_cursor();
    show_mp_monitor("Now Issuing:");
    mp_monitor_clear_path();
    set_controls_sensitive(false);
    XtAppAddWorkProc(app().context, quote_work_proc, nullptr);
    XtUnmanageChild(dialog);
}

void cb_send(Widget, XtPointer, XtPointer) {
    send();
}

void cb_default(Widget, XtPointer, XtPointer) {
    send();
}

void cb_help(Widget, XtPointer, XtPointer) {
    set_status_ok();
    show_help_topic("Send Quote Command");
}

void build() {
    if (dialog) return;
    Arg a[1];
    XtSetArg(a[0], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    dialog = XmCreatePromptDialog(main_widgets().main, (char*)"quote", a, 1);
    // The prompt's own label and text field are hidden, since the form added below brings its own
    // text field and history list.
    XtUnmanageChild(XmSelectionBoxGetChild(dialog, XmDIALOG_SELECTION_LABEL));
    XtUnmanageChild(XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT));
    XtAddCallback(dialog, XmNokCallback, cb_send, nullptr);
    XtAddCallback(dialog, XmNhelpCallback, cb_help, nullptr);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, dialog, NULL);
    HistoryList h = build_history_list(form, cb_default);
    list = h.list;
    text = h.text;
    Widget wl = XtVaCreateManagedWidget("warningLabel", xmLabelGadgetClass, form, XmNtopAttachment,
                                        XmATTACH_WIDGET, XmNtopWidget, text, XmNtopOffset, 15,
                                        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                        XmATTACH_FORM, XmNalignment, XmALIGNMENT_CENTER, NULL);
    Widget frame = XtVaCreateManagedWidget(
        "warningFrame", xmFrameWidgetClass, form, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
        wl, XmNtopOffset, 10, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 10,
        XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 10, XmNbottomAttachment, XmATTACH_FORM,
        XmNbottomOffset, 10, NULL);
    Widget rc = XtVaCreateManagedWidget("warning", xmRowColumnWidgetClass, frame, NULL);
    for (const char* n : {"warningMsg1", "warningMsg2", "warningMsg3"})
        XtVaCreateManagedWidget(n, xmLabelGadgetClass, rc, XmNalignment, XmALIGNMENT_BEGINNING,
                                NULL);
    register_modal_flag(dialog);
    set_openlook_properties(XtParent(dialog));
}

} // namespace

void open_quote(int index) {
    if (pane(index).host_kind != HOST_REMOTE) fatal_error("Bug in cb_send_quoted_command()");
    set_status_ok();
    build();
    push_busy_cursor();
    // The connection is put into the pane's current directory before anything can be typed, and a
    // failure here means the dialog is not shown.
    int r = change_remote_dir(index, pane(index).current_dir, true, true);
    pop_cursor();
    if (r == R_LOST) {
        lost_connection(index);
        return;
    }
    if (r != 0) {
        report_warning("Problems setting up Quote mode -- Try again.");
        return;
    }
    // The dialog is built once and kept, so the list is filled anew for the host of this pane.
    // Position 0 appends, which keeps the order that retrieve_cache() gave, and the list copies
    // each string, so it can be freed at once.
    XmListDeleteAllItems(list);
    for (const auto& item :
         retrieve_cache(CACHE_QUOTE, pane(index).host_text, pref_int(PREF_Sort_Caches) != 0)) {
        XmString s = text_to_cstring(item);
        XmListAddItemUnselected(list, s, 0);
        XmStringFree(s);
    }
    XmTextFieldSetString(text, const_cast<char*>(""));
    // Set only after the early returns, because send() and the work procedure take their pane from
    // it.
    quote_pane = index;
    XtVaSetValues(dialog, XmNuserData, reinterpret_cast<XtPointer>(static_cast<long>(index)), NULL);
    XtManageChild(dialog);
    register_cursor_window(XtParent(dialog));
    XmProcessTraversal(text, XmTRAVERSE_CURRENT);
}

} // namespace tarvo
