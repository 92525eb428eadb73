// The help window and the Contextual Help pick.
#include "help.h"

#include "app.h"
#include "dialog_utils.h"
#include "main_window.h"

#include <X11/cursorfont.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PanedW.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>

namespace tarvo {

namespace {

// Keeps a single help dialog that is built on first use and then filled anew for each topic. The
// topic functions end in show_help, which builds the dialog if needed, puts it on screen, lets it
// take input beside a modal dialog and only then sets heading and body. The widgets here stay null
// until create_help_window has run, so that call has to come before any other use of them. The
// contextual pick takes another path: it lets the user point at a widget and runs that widget's
// own help callbacks.
Widget help_dialog, topic_label, help_text, close_button;

// Hides the dialog without destroying it, so the next show_help finds the same widgets. The Close
// button and the window manager's close both end here.
void cb_close(Widget, XtPointer, XtPointer) {
    XtUnmanageChild(help_dialog);
}

} // namespace

void create_help_window() {
    if (help_dialog) return;
    Arg a[1];
    // A Motif bulletin board can unmanage its dialog by itself when a button in it is activated.
    // That is turned off, which leaves hiding to cb_close.
    XtSetArg(a[0], XmNautoUnmanage, False);
    help_dialog = XmCreateFormDialog(app().toplevel, (char*)"help", a, 1);
    set_wm_close(help_dialog, cb_close, nullptr);
    Widget pane = XtVaCreateManagedWidget(
        "pane", xmPanedWindowWidgetClass, help_dialog, XmNsashWidth, 1, XmNsashHeight, 1,
        XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
        XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, NULL);
    Widget control = XtVaCreateWidget("controlArea", xmFormWidgetClass, pane, XmNmarginWidth, 6,
                                      XmNmarginHeight, 5, NULL);
    topic_label = XtVaCreateManagedWidget("topic", xmLabelWidgetClass, control, XmNtopAttachment,
                                          XmATTACH_FORM, XmNtopOffset, 10, XmNleftAttachment,
                                          XmATTACH_FORM, XmNleftOffset, 13, NULL);
    set_text_resource(topic_label, XmNlabelString, " ");
    Arg t[5];
    XtSetArg(t[0], XmNeditable, False);
    XtSetArg(t[1], XmNeditMode, XmMULTI_LINE_EDIT);
    XtSetArg(t[2], XmNwordWrap, True);
    XtSetArg(t[3], XmNscrollHorizontal, False);
    XtSetArg(t[4], XmNcursorPositionVisible, False);
    help_text = XmCreateScrolledText(control, (char*)"text", t, 5);
    XtVaSetValues(XtParent(help_text), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, topic_label,
                  XmNtopOffset, 10, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                  XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, NULL);
    XtManageChild(help_text);
    slider_colours_vertical(help_text);
    XtManageChild(control);
    Widget action = XtVaCreateWidget("actionArea", xmFormWidgetClass, pane, NULL);
    close_button = XtVaCreateManagedWidget(
        "closeButton", xmPushButtonWidgetClass, action, XmNshowAsDefault, True,
        XmNdefaultButtonShadowThickness, 1, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition,
        40, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 60, XmNtopAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, NULL);
    set_text_resource(close_button, XmNlabelString, "Close");
    XtAddCallback(close_button, XmNactivateCallback, cb_close, nullptr);
    XtManageChild(action);
    // Only the text pane grows.
    Dimension h = 0;
    // Equal minimum and maximum fix the height of the button pane: a button 30 pixels high gives
    // 30 for both. The height is read after the label is set, because the label decides it.
    XtVaGetValues(close_button, XmNheight, &h, NULL);
    XtVaSetValues(action, XmNpaneMinimum, h, XmNpaneMaximum, h, NULL);
}

void show_help(const std::string& topic, const HelpLines& lines) {
    create_help_window();
    // Managing the form pops up its shell, which is why the shell, XtParent(help_dialog), is used
    // for the cursor and the grab below.
    XtManageChild(help_dialog);
    register_cursor_window(XtParent(help_dialog));
    // Beside a modal dialog the help window must take input too.
    if (modal_flag()) XtAddGrab(XtParent(help_dialog), False, False);
    set_text_resource(topic_label, XmNlabelString, topic);
    std::string text = join_help_lines(lines);
    // The text widget keeps its own copy, so the local string may go out of scope afterwards.
    XmTextSetString(help_text, const_cast<char*>(text.c_str()));
    // Starts a new topic at its top, however far the previous one was scrolled.
    XmTextShowPosition(help_text, 0);
}

// The topic string is both the key of the text and the heading shown above it.
void show_help_topic(const char* topic) {
    show_help(topic, help_lines(topic));
}

void show_help_text(const char* topic, const char* text) {
    show_help(topic, {text});
}

// Only the widget picked is looked at, not its parents, so a widget without help callbacks of its
// own gives no help. XmTrackingLocate returns null when no widget is hit, and then only the cursor
// is freed.
void pick_context_help() {
    set_status_ok();
    Cursor hand = XCreateFontCursor(app().display, XC_hand2);
    Widget w = XmTrackingLocate(app().toplevel, hand, True);
    if (w && XtHasCallbacks(w, XmNhelpCallback) == XtCallbackHasSome) {
        XmAnyCallbackStruct cbs{};
        cbs.reason = XmCR_HELP;
        XtCallCallbacks(w, XmNhelpCallback, &cbs);
    }
    XFreeCursor(app().display, hand);
}

} // namespace tarvo
