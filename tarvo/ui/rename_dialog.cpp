// The Rename dialog: one question per selected entry, with Skip and Cancel.
#include "app.h"
#include "control_conn.h"
#include "diag_log.h"
#include "dialog_utils.h"
#include "fatal.h"
#include "listings.h"
#include "main_window.h"
#include "other_modules.h"
#include "pane.h"
#include "pane_view.h"
#include "remote_cmds.h"
#include "remote_path.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>

namespace tarvo {

namespace {

// Asks for a new name for each selected entry in turn and renames it on the local or remote side.
// open_rename() shows one dialog for the whole run and calls rename_one() per entry, which waits
// until a callback stores a value in answer. The values start at 1 because 0 there means that no
// answer has come yet. Skip moves on to the next entry, while Cancel or a lost connection ends the
// loop. Unless the connection was lost, the pane is then refreshed once for all the renames.
enum { ANSWER_RENAME = 1, ANSWER_SKIP = 2, ANSWER_CANCEL = 3, ANSWER_HELP = 4 };

Widget dialog, old_name, new_name;
int answer = 0;

// The answer comes in as client data, so one callback serves three buttons and the window
// manager's close, which counts as Cancel.
void cb_answer(Widget, XtPointer client, XtPointer) {
    answer = static_cast<int>(reinterpret_cast<long>(client));
}

void cb_help(Widget, XtPointer, XtPointer) {
    set_status_ok();
    show_help_topic("Rename");
}

void build() {
    if (dialog) return;
    Arg a[1];
    // Motif would otherwise take the dialog down on OK and Cancel. It must stay up for a second
    // try and for the next entry, and open_rename() reads a dialog that is down as a lost
    // connection.
    XtSetArg(a[0], XmNautoUnmanage, False);
    dialog = XmCreatePromptDialog(main_widgets().main, (char*)"rename", a, 1);
    XtUnmanageChild(XmSelectionBoxGetChild(dialog, XmDIALOG_SELECTION_LABEL));
    XtUnmanageChild(XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT));
    // A prompt dialog creates its Apply button unmanaged. Here it serves as Skip.
    XtManageChild(XmSelectionBoxGetChild(dialog, XmDIALOG_APPLY_BUTTON));
    XtAddCallback(dialog, XmNokCallback, cb_answer, (XtPointer)ANSWER_RENAME);
    XtAddCallback(dialog, XmNapplyCallback, cb_answer, (XtPointer)ANSWER_SKIP);
    XtAddCallback(dialog, XmNcancelCallback, cb_answer, (XtPointer)ANSWER_CANCEL);
    XtAddCallback(dialog, XmNhelpCallback, cb_help, nullptr);
    set_wm_close(XtParent(dialog), cb_answer, (XtPointer)ANSWER_CANCEL);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, dialog, NULL);
    Widget ol = XtVaCreateManagedWidget("oldNameLabel", xmLabelGadgetClass, form, XmNtopAttachment,
                                        XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, NULL);
    old_name = XtVaCreateManagedWidget("oldName", xmLabelGadgetClass, form, XmNtopAttachment,
                                       XmATTACH_WIDGET, XmNtopWidget, ol, XmNleftAttachment,
                                       XmATTACH_FORM, XmNleftOffset, 35, NULL);
    Widget nl = XtVaCreateManagedWidget("newNameLabel", xmLabelGadgetClass, form, XmNtopAttachment,
                                        XmATTACH_WIDGET, XmNtopWidget, old_name, XmNtopOffset, 8,
                                        XmNleftAttachment, XmATTACH_FORM, NULL);
    new_name = XtVaCreateManagedWidget("newName", xmTextFieldWidgetClass, form, XmNtopAttachment,
                                       XmATTACH_WIDGET, XmNtopWidget, nl, XmNleftAttachment,
                                       XmATTACH_FORM, XmNleftOffset, 28, XmNrightAttachment,
                                       XmATTACH_FORM, XmNrightOffset, 28, NULL);
    register_modal_flag(dialog);
    set_openlook_properties(XtParent(dialog));
}

// The dialog for one entry: false when the whole rename ends.
bool rename_one(int index, const std::string& name) {
    set_text_resource(old_name, XmNlabelString, pane_display_text(name));
    // Each round asks about the same entry with an emptied field. An empty name or a failed rename
    // starts another, so the user leaves by succeeding, by Skip or by Cancel.
    for (;;) {
        XmTextFieldSetString(new_name, const_cast<char*>(""));
        XtManageChild(dialog);
        // Still holds the answer to the previous question, so it is cleared before the wait.
        answer = 0;
        XmProcessTraversal(new_name, XmTRAVERSE_CURRENT);
        wait_for_answer(answer);
        if (answer == ANSWER_CANCEL || answer == ANSWER_SKIP) {
            set_status_ok();
            return answer == ANSWER_SKIP;
        }
        char* typed = XmTextFieldGetString(new_name);
        std::string text = typed ? typed : "";
        XtFree(typed);
        if (text.empty()) {
            report_warning("Unable to rename " + name);
            continue;
        }
        const PaneRecord& p = pane(index);
        // The old name and the typed one are both merged with the pane's current directory,
        // following the path rules of the pane's system.
        std::string from = entry_path(p.system, merge_paths(p.system, p.current_dir, name));
        std::string to = entry_path(p.system, merge_paths(p.system, p.current_dir, text));
        push_busy_cursor();
        int r = p.host_kind == HOST_REMOTE ? rename_remote(index, from, to)
                                           : rename_local(index, from, to);
        pop_cursor();
        if (r == R_FAIL) {
            report_warning("Unable to rename " + name);
            continue;
        }
        if (r == R_LOST) {
            // Cancel also returns false. Taking the dialog down here is what lets open_rename()
            // tell a lost connection from it.
            XtUnmanageChild(dialog);
            lost_connection(index);
            update_copy_buttons();
            update_pane_sensitivity(index);
            return false;
        }
        if (diagnostics_level() >= DIAG_NORMAL)
            append_to_log("*** Successfully renamed: " + name + "\n");
        set_status_ok();
        return true;
    }
}

} // namespace

void open_rename(int index) {
    set_status_ok();
    build();
    XtManageChild(dialog);
    register_cursor_window(XtParent(dialog));
    auto names = selected_names(index);
    bool lost = false;
    for (const auto& name : names) {
        if (!rename_one(index, name)) {
            lost = !XtIsManaged(dialog);
            break;
        }
    }
    // rename_one() has already reported the loss and updated the buttons and the pane, so nothing
    // is left to do.
    if (lost) return;
    XtUnmanageChild(dialog);
    // Needed after Cancel too: with entries a, b and c, a Cancel at c leaves a and b already
    // renamed.
    if (refresh_pane(index, false) != 0) {
        lost_connection(index);
    }
    update_copy_buttons();
    update_pane_sensitivity(index);
}

} // namespace tarvo
