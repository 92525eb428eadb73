// Diagnostics log window: appends show at once, even in long operations.
#include "log_window.h"

#include "listings.h"

#include "app.h"
#include "diag_log.h"
#include "dialog_utils.h"
#include "fatal.h"
#include "main_window.h"
#include "other_modules.h"
#include "prefs.h"

#include <Xm/SelectioB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <cstdlib>

namespace tarvo {

namespace {

// Shows the diagnostics log in a text widget and saves it to a file the user names.
// attach_log_widget registers one function for appended text and one for clearing; both read the
// widget from the static here, so they do nothing while it is null. Saving runs in two steps:
// save_log puts up the prompt, and its OK callback writes the file and reports a failure as a
// warning.
Widget log_widget, save_dialog;

// The prompt is taken down before the write, so a warning does not appear behind it.
void cb_save_ok(Widget w, XtPointer, XtPointer call) {
    auto* cbs = static_cast<XmSelectionBoxCallbackStruct*>(call);
    std::string name = cstring_to_text(cbs->value);
    XtUnmanageChild(w);
    set_status_ok();
    if (!write_log_file(name)) report_warning("Trouble saving log to " + name + "\n");
}

void cb_save_help(Widget, XtPointer, XtPointer) {
    set_status_ok();
    show_help_topic("Save Diagnostics Log");
}

} // namespace

// An absolute name is used as it is; others go below HOME. With HOME=/home/u, "a.log" gives
// "/home/u/a.log" and an empty preference gives "/home/u/". Without HOME the result is "/a.log".
std::string initial_log_file_name() {
    const std::string& name = pref_text(PREF_Initial_Logfile_Name);
    if (!name.empty() && name[0] == '/') return name;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/" + name;
}

void attach_log_widget(Widget text) {
    log_widget = text;
    set_log_sink(
        [](const std::string& s) {
            if (!log_widget) return;
            // Insertion position in the widget, a different variable from the end of line inside
            // the loop.
            XmTextPosition end = XmTextGetLastPosition(log_widget);
            // Shown line by line as the panes show names; the log's own
            // text, and a saved log, keep the bytes.
            std::string shown;
            for (size_t at = 0; at < s.size();) {
                // Cuts off one line without its newline, which is put back only where there was
                // one. "ab\ncd" gives "ab", a newline and "cd", with none added after "cd".
                size_t end = s.find('\n', at);
                if (end == std::string::npos) end = s.size();
                shown += pane_display_text(s.substr(at, end - at));
                if (end < s.size()) shown += '\n';
                at = end + 1;
            }
            XmTextInsert(log_widget, end, shown.data());
            XmTextShowPosition(log_widget, XmTextGetLastPosition(log_widget));
            // A long operation may not return to the event loop for a while, so the drawing
            // requests are sent to the server now.
            XFlush(XtDisplay(log_widget));
        },
        [] {
            if (log_widget) XmTextSetString(log_widget, (char*)"");
        });
}

void clear_log() {
    set_status_ok();
    clear_log_text();
}

void save_log() {
    set_status_ok();
    if (!save_dialog) {
        save_dialog = XmCreatePromptDialog(app().toplevel, (char*)"saveLog", nullptr, 0);
        XtAddCallback(save_dialog, XmNokCallback, cb_save_ok, nullptr);
        XtAddCallback(save_dialog, XmNhelpCallback, cb_save_help, nullptr);
        // Realizing creates the shell's window before set_openlook_properties is called on the
        // dialog.
        XtRealizeWidget(XtParent(save_dialog));
        set_openlook_properties(save_dialog);
    }
    // Set at each opening, so a changed preference shows up and a name typed earlier is dropped.
    std::string name = initial_log_file_name();
    XmTextSetString(XmSelectionBoxGetChild(save_dialog, XmDIALOG_TEXT), (char*)name.c_str());
    XtManageChild(save_dialog);
    register_cursor_window(XtParent(save_dialog));
}

void scroll_log_to_top() {
    if (log_widget) XmTextShowPosition(log_widget, 0);
}

} // namespace tarvo
