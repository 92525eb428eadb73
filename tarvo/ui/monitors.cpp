// Progress monitors and the abort notice (see monitors.h).
#include "monitors.h"

#include "app.h"
#include "dialog_utils.h"
#include "fatal.h"
#include "main_window.h"
#include "other_modules.h"
#include "transfer.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/Scale.h>
#include <Xm/SelectioB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>

namespace tarvo {

namespace {

// Each widget stays null until its create function first runs and is then kept for reuse, so the
// null tests below both prevent a second build and let the hide functions run early. The monitor_
// functions that fill fields make no such test: show_transfer_monitor() has to come before them,
// and show_mp_monitor() before the mp_monitor_ path calls.
Widget monitor, name_field, length_field, bytes_field, scale;
Widget mp_monitor, mp_label, mp_path;
Widget abort_notice;
// Percentage from the latest monitor_progress() call that could compute one. It goes back to 0 for
// each file, or a new file would show no movement until it passed the previous file's figure.
int last_percentage = 0;
// show_mp_monitor() clears op_abort, but the code here only ever sets copy_abort, so clearing it
// is left to holders of the reference from copy_abort_flag().
bool copy_abort = false, op_abort = false;

// XSync sends the queued requests and waits for the server, so the resulting expose events have
// arrived when XmUpdateDisplay handles them. This repaints the window even though the caller has
// not returned to the event loop.
void flush_display() {
    XSync(app().display, False);
    XmUpdateDisplay(app().toplevel);
}

void set_field(Widget w, const std::string& text) {
    XmTextFieldSetString(w, const_cast<char*>(text.c_str()));
}

// The scale keeps its own copy of the title, so the string made here is freed straight after the
// call.
void set_scale(int value, const char* title) {
    XmString s = XmStringCreateSimple(const_cast<char*>(title));
    XtVaSetValues(scale, XmNvalue, value, XmNtitleString, s, NULL);
    XmStringFree(s);
}

// Hides the prompt dialog's selection label, text, Help and Cancel.
void strip_prompt(Widget d) {
    for (int child :
         {XmDIALOG_SELECTION_LABEL, XmDIALOG_TEXT, XmDIALOG_HELP_BUTTON, XmDIALOG_CANCEL_BUTTON})
        XtUnmanageChild(XmSelectionBoxGetChild(d, child));
}

// Builds a text field that looks like plain text: no shadow, no cursor and no keyboard focus. Its
// top edge is aligned with the label's, which puts both on one row, while its left edge follows
// the form and not the label.
Widget read_only_field(const char* name, Widget form, Widget label) {
    return XtVaCreateManagedWidget(
        name, xmTextFieldWidgetClass, form, XmNeditable, False, XmNshadowThickness, 0,
        XmNmarginHeight, 0, XmNmarginWidth, 0, XmNcursorPositionVisible, False, XmNtraversalOn,
        False, XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, label, XmNleftAttachment,
        XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, NULL);
}

// Pressing the button does not stop the transfer itself. The notice stays up until
// hide_abort_notice() is called, covering the time before the flag is noticed.
void cb_monitor_button(Widget, XtPointer, XtPointer) {
    copy_abort = true;
    show_abort_notice();
}

void cb_monitor_close(Widget, XtPointer, XtPointer) {
    report_warning("Can't close monitor while transfer is in progress.");
}

void cb_mp_button(Widget, XtPointer, XtPointer) {
    op_abort = true;
    show_abort_notice();
}

void cb_mp_close(Widget, XtPointer, XtPointer) {
    report_warning("Can't close monitor while operation is in progress.");
}

// The notice has a message but no button, so the program takes it down through
// hide_abort_notice(). Being full application modal, it blocks input to the application's other
// windows while it is up.
void build_abort_notice() {
    if (abort_notice) return;
    Arg a[1];
    XtSetArg(a[0], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    abort_notice = XmCreateFormDialog(app().toplevel, (char*)"abort", a, 1);
    XtVaCreateManagedWidget("abortMessage", xmLabelGadgetClass, abort_notice, XmNtopAttachment,
                            XmATTACH_FORM, XmNtopOffset, 40, XmNbottomAttachment, XmATTACH_FORM,
                            XmNbottomOffset, 40, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset,
                            50, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 50, NULL);
    register_modal_flag(abort_notice);
}

} // namespace

// Returns a reference so that the caller can clear the flag as well as test it.
bool& copy_abort_flag() {
    return copy_abort;
}
bool& operation_abort_flag() {
    return op_abort;
}

void create_monitor() {
    if (monitor) return;
    Arg a[1];
    // By default Motif unmanages a dialog when its OK button is pressed. Turning that off keeps
    // the monitor on screen after an abort request, until hide_transfer_monitor() is called.
    XtSetArg(a[0], XmNautoUnmanage, False);
    monitor = XmCreatePromptDialog(app().toplevel, (char*)"monitor", a, 1);
    strip_prompt(monitor);
    // OK is the button that strip_prompt() leaves in place, so it serves as the abort button.
    XtAddCallback(monitor, XmNokCallback, cb_monitor_button, nullptr);
    // The window manager deals with the dialog's shell, which is the parent of the widget that
    // XmCreatePromptDialog returns.
    set_wm_close(XtParent(monitor), cb_monitor_close, nullptr);
    Widget form = XtVaCreateManagedWidget("controlArea", xmFormWidgetClass, monitor, NULL);
    Widget nl = XtVaCreateManagedWidget("nameLabel", xmLabelGadgetClass, form, XmNtopAttachment,
                                        XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, NULL);
    name_field = read_only_field("name", form, nl);
    Widget ll = XtVaCreateManagedWidget("lengthLabel", xmLabelGadgetClass, form, XmNtopAttachment,
                                        XmATTACH_WIDGET, XmNtopWidget, name_field,
                                        XmNleftAttachment, XmATTACH_FORM, NULL);
    length_field = read_only_field("length", form, ll);
    Widget bl = XtVaCreateManagedWidget("bytesMovedLabel", xmLabelGadgetClass, form,
                                        XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                                        length_field, XmNleftAttachment, XmATTACH_FORM, NULL);
    bytes_field = read_only_field("bytesMoved", form, bl);
    XmString t = XmStringCreateSimple((char*)"Percent Transferred Unavailable");
    // The scale is insensitive because it only displays progress; the user must not be able to
    // drag it.
    scale = XtVaCreateManagedWidget("scale", xmScaleWidgetClass, form, XmNorientation, XmHORIZONTAL,
                                    XmNshowValue, True, XmNtitleString, t, XmNtopAttachment,
                                    XmATTACH_WIDGET, XmNtopWidget, bytes_field, XmNtopOffset, 8,
                                    XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                    XmATTACH_FORM, XmNsensitive, False, NULL);
    XmStringFree(t);
}

void show_transfer_monitor() {
    create_monitor();
    XtManageChild(monitor);
    register_cursor_window(XtParent(monitor));
    wait_until_visible(monitor);
}

void monitor_reset() {
    set_field(name_field, "");
    set_field(length_field, "");
    set_field(bytes_field, "");
    set_scale(0, "Percent Transferred");
    last_percentage = 0;
    flush_display();
}

// Length and byte count start as "Unavailable" because neither is known yet; monitor_started()
// replaces whichever of them the transfer context can supply.
void monitor_begin_file(const std::string& relative_path) {
    set_field(name_field, relative_path);
    set_field(length_field, "Unavailable");
    set_field(bytes_field, "Unavailable");
    set_scale(0, "Percent Transferred Unavailable");
    last_percentage = 0;
    flush_display();
}

// A negative size or moved count means the value is unknown, and its field keeps the earlier text.
// With size 2000 and moved 0 the fields read "2000" and "0" and the scale gets its normal title;
// with size -1 the length and the title still say unavailable.
void monitor_started() {
    const TransferContext& t = transfer_context();
    if (t.size >= 0) set_field(length_field, std::to_string(t.size));
    if (t.moved >= 0) set_field(bytes_field, "0");
    if (t.size >= 0 && t.moved >= 0) set_scale(0, "Percent Transferred");
    flush_display();
}

// With a known size, the scale and byte count are redrawn only when the percentage rises, which
// limits the work per call: results of 25, 25 and 26 redraw on the first and third. With an
// unknown size there is no percentage, so each call updates the byte count.
void monitor_progress() {
    const TransferContext& t = transfer_context();
    if (t.size >= 0) {
        int p = monitor_percentage(t.size, t.moved);
        if (p < 0) return;
        int before = last_percentage;
        // Stored even when the percentage falls, so later rises are measured from the lower value:
        // after 40, a 10 draws nothing but a following 11 does.
        last_percentage = p;
        if (p > before) {
            XtVaSetValues(scale, XmNvalue, p, NULL);
            set_field(bytes_field, std::to_string(t.moved));
        }
    } else if (t.moved >= 0) {
        set_field(bytes_field, std::to_string(t.moved));
    }
    flush_display();
}

void hide_transfer_monitor() {
    if (monitor) XtUnmanageChild(monitor);
}

void create_mp_monitor() {
    if (mp_monitor) return;
    Arg a[2];
    XtSetArg(a[0], XmNautoUnmanage, False);
    // Keeps the dialog at a fixed size, so it does not resize as its contents change.
    XtSetArg(a[1], XmNresizePolicy, XmRESIZE_NONE);
    mp_monitor = XmCreatePromptDialog(app().toplevel, (char*)"mpMonitor", a, 2);
    strip_prompt(mp_monitor);
    XtAddCallback(mp_monitor, XmNokCallback, cb_mp_button, nullptr);
    set_wm_close(XtParent(mp_monitor), cb_mp_close, nullptr);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, mp_monitor, NULL);
    mp_label = XtVaCreateManagedWidget("pathLabel", xmLabelGadgetClass, form, XmNtopAttachment,
                                       XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, NULL);
    mp_path = read_only_field("path", form, mp_label);
    // Overrides the left attachment from read_only_field() so that the path starts where the label
    // ends. The label text differs with each operation, and so does its width.
    XtVaSetValues(mp_path, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, mp_label, NULL);
}

void show_mp_monitor(const std::string& title) {
    create_mp_monitor();
    set_text_resource(mp_label, XmNlabelString, title);
    // Cleared before the dialog appears, so that a press during an earlier operation cannot abort
    // this one.
    op_abort = false;
    XtManageChild(mp_monitor);
    register_cursor_window(XtParent(mp_monitor));
    centre_over(mp_monitor, main_widgets().main);
    flush_display();
}

void mp_monitor_set_path(const std::string& text) {
    set_field(mp_path, text);
    flush_display();
}

// Does not flush the display, unlike mp_monitor_set_path(), so the empty field shows at the next
// repaint.
void mp_monitor_clear_path() {
    set_field(mp_path, "");
}

void hide_mp_monitor() {
    if (mp_monitor) XtUnmanageChild(mp_monitor);
}

void show_abort_notice() {
    build_abort_notice();
    XtManageChild(abort_notice);
    flush_display();
}

void hide_abort_notice() {
    if (abort_notice) XtUnmanageChild(abort_notice);
}

} // namespace tarvo
