// Question, information and verify dialogs, the menu builder, window
// manager hooks and the colour treatment of lists and text fields.
#include "dialog_utils.h"

#include "app.h"
#include "fatal.h"
#include "listings.h"
#include "pane_view.h"
#include "prefs.h"

#include <X11/Xatom.h>
#include <Xm/CascadeBG.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>

namespace tarvo {

namespace {

// Each dialog is built on first use and kept in these handles. Later calls only replace its
// message, label or list items. A null handle is the sign that the dialog still has to be built.
Widget question_dialog, information_dialog, verify_dialog, verify_label, verify_list;
// 0 means no button yet, 1 means OK and 2 means No or Cancel. The button callbacks write these
// variables while run_modal waits on them, so each dialog has its own.
int question_answer, information_answer, verify_answer;

// These stay 0 until intern_openlook_atoms has run. set_openlook_properties takes a zero
// ol_win_attr as a sign that there is nothing to set yet.
Atom ol_win_attr, ol_wt_other, ol_decor_add, ol_decor_resize, ol_decor_header, ol_decor_close;

// The search starts with w itself, so a shell is returned unchanged. The result is null when w is
// null or no shell lies above it.
Widget shell_of(Widget w) {
    while (w && !XtIsShell(w))
        w = XtParent(w);
    return w;
}

void cb_question_ok(Widget, XtPointer, XtPointer) {
    question_answer = 1;
}
// This also serves the window manager's close request, so closing the window counts as No.
// run_modal unmanages the dialog once more afterwards, which has no effect on a child that is
// already unmanaged.
void cb_question_no(Widget, XtPointer, XtPointer) {
    question_answer = 2;
    XtUnmanageChild(question_dialog);
}
// The OK button and the window manager's close both end here, as a plain notice has nothing to
// refuse.
void cb_information_ok(Widget, XtPointer, XtPointer) {
    information_answer = 1;
}
void cb_verify_ok(Widget, XtPointer, XtPointer) {
    verify_answer = 1;
}
void cb_verify_cancel(Widget, XtPointer, XtPointer) {
    verify_answer = 2;
    XtUnmanageChild(verify_dialog);
}
void cb_verify_click(Widget w, XtPointer, XtPointer call) {
    // The list only shows what will be worked on; it cannot be changed here.
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    // Motif has already toggled the item when this callback runs. All items are added unselected,
    // so deselecting the clicked one restores the list.
    XmListDeselectPos(w, cbs->item_position);
    ring_bell();
}

} // namespace

// Shows a modal dialog and keeps the window alive until a button sets
// answer; the dialog is taken down again before the answer is returned.
int run_modal(Widget dialog, int& answer) {
    // The variable still holds the result of the previous run. Without the reset an old 1 could
    // pass for a fresh OK.
    answer = 0;
    XtManageChild(dialog);
    register_cursor_window(XtParent(dialog));
    wait_for_answer(answer);
    XtUnmanageChild(dialog);
    return answer;
}

// Puts a text into one XmString resource of a widget.
void set_text_resource(Widget w, const char* resource, const std::string& text) {
    // The widget keeps its own copy of the compound string, so the one made here is freed right
    // after the call.
    XmString s = text_to_cstring(text);
    XtVaSetValues(w, resource, s, NULL);
    XmStringFree(s);
}

// A volume of 0 rings at the base volume set for the keyboard. Before a display is open the call
// does nothing.
void ring_bell() {
    if (app().display) XBell(app().display, 0);
}

bool ask_question(const std::string& text) {
    if (!question_dialog) {
        Arg args[1];
        // This style blocks only the windows the dialog descends from, while the information and
        // verify dialogs block the whole application.
        XtSetArg(args[0], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
        question_dialog = XmCreateQuestionDialog(app().toplevel, (char*)"question", args, 1);
        XtUnmanageChild(XmMessageBoxGetChild(question_dialog, XmDIALOG_HELP_BUTTON));
        XtAddCallback(question_dialog, XmNokCallback, cb_question_ok, nullptr);
        XtAddCallback(question_dialog, XmNcancelCallback, cb_question_no, nullptr);
        // A close from the window manager bypasses the buttons. Without this callback no answer
        // would be set and run_modal would go on waiting.
        set_wm_close(question_dialog, cb_question_no, nullptr);
        // The shell has to be realized first, because set_openlook_properties returns without
        // doing anything when there is no window to hold the properties.
        XtRealizeWidget(XtParent(question_dialog));
        set_openlook_properties(question_dialog);
    }
    set_text_resource(question_dialog, XmNmessageString, text);
    // Only the OK button yields 1, so No and a closed window both return false.
    return run_modal(question_dialog, question_answer) == 1;
}

void show_information(const std::string& text) {
    if (!information_dialog) {
        Arg args[1];
        XtSetArg(args[0], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
        information_dialog =
            XmCreateInformationDialog(app().toplevel, (char*)"information", args, 1);
        XtUnmanageChild(XmMessageBoxGetChild(information_dialog, XmDIALOG_HELP_BUTTON));
        XtUnmanageChild(XmMessageBoxGetChild(information_dialog, XmDIALOG_CANCEL_BUTTON));
        XtAddCallback(information_dialog, XmNokCallback, cb_information_ok, nullptr);
        set_wm_close(information_dialog, cb_information_ok, nullptr);
        XtRealizeWidget(XtParent(information_dialog));
        set_openlook_properties(information_dialog);
    }
    set_text_resource(information_dialog, XmNmessageString, text);
    // The result is ignored, since the only answer this dialog can give is 1.
    run_modal(information_dialog, information_answer);
}

// Can be called ahead of time to build the dialog without showing it. verify_selection calls it
// each time, and the early return keeps the callbacks from being added twice.
void create_verify_dialog() {
    if (verify_dialog) return;
    Arg args[1];
    XtSetArg(args[0], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    verify_dialog = XmCreatePromptDialog(app().toplevel, (char*)"verify", args, 1);
    XtUnmanageChild(XmSelectionBoxGetChild(verify_dialog, XmDIALOG_SELECTION_LABEL));
    XtUnmanageChild(XmSelectionBoxGetChild(verify_dialog, XmDIALOG_TEXT));
    XtUnmanageChild(XmSelectionBoxGetChild(verify_dialog, XmDIALOG_HELP_BUTTON));
    // The prompt's own label and text field are hidden above, and this form takes their place as
    // the work area. The OK and Cancel buttons of the prompt remain.
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, verify_dialog, NULL);
    verify_label = XtVaCreateManagedWidget("label", xmLabelWidgetClass, form, XmNtopAttachment,
                                           XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                           XmNalignment, XmALIGNMENT_BEGINNING, NULL);
    Arg la[8];
    int n = 0;
    // cb_verify_click is attached to the multiple selection callback, which the list calls only
    // under this policy.
    XtSetArg(la[n], XmNselectionPolicy, XmMULTIPLE_SELECT), n++;
    XtSetArg(la[n], XmNlistSizePolicy, XmCONSTANT), n++;
    verify_list = XmCreateScrolledList(form, (char*)"list", la, n);
    // The form's direct child is the scrolled window that XmCreateScrolledList puts around the
    // list, so the attachments go on the parent and not on the list.
    XtVaSetValues(XtParent(verify_list), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                  verify_label, XmNtopOffset, 10, XmNleftAttachment, XmATTACH_FORM,
                  XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, NULL);
    XtManageChild(verify_list);
    XtAddCallback(verify_list, XmNmultipleSelectionCallback, cb_verify_click, nullptr);
    XtAddCallback(verify_dialog, XmNokCallback, cb_verify_ok, nullptr);
    XtAddCallback(verify_dialog, XmNcancelCallback, cb_verify_cancel, nullptr);
    set_wm_close(verify_dialog, cb_verify_cancel, nullptr);
    list_background(verify_list);
    register_modal_flag(verify_dialog);
    XtRealizeWidget(XtParent(verify_dialog));
    set_openlook_properties(verify_dialog);
}

// Rebuilds the list from the current selection of the pane on each call, then returns true only if
// the user presses OK. An empty selection still shows the dialog, with an empty list.
bool verify_selection(int pane, const std::string& text) {
    create_verify_dialog();
    set_text_resource(verify_label, XmNlabelString, text);
    XmListDeleteAllItems(verify_list);
    for (const auto& entry : selected_entries(pane)) {
        XmString item = XmStringCreateSimple((char*)pane_display_text(entry).c_str());
        // Position 0 appends at the end, which keeps the entries in the order selected_entries
        // returns them.
        XmListAddItemUnselected(verify_list, item, 0);
        XmStringFree(item);
    }
    return run_modal(verify_dialog, verify_answer) == 1;
}

// Walks the item table up to the entry with a null name and calls itself for submenus. The
// returned widget is the cascade button in the parent, not the pulldown pane.
Widget build_menu(Widget parent, const char* label, char mnemonic, MenuItem* items,
                  XtPointer client_data) {
    Widget pulldown = XmCreatePulldownMenu(parent, (char*)"pulldown", nullptr, 0);
    Widget cascade = XtVaCreateManagedWidget(label, xmCascadeButtonGadgetClass, parent,
                                             XmNsubMenuId, pulldown, NULL);
    if (mnemonic) XtVaSetValues(cascade, XmNmnemonic, (KeySym)mnemonic, NULL);
    for (MenuItem* item = items; item && item->name; ++item) {
        Widget w;
        if (item->submenu) {
            // An item with a submenu uses only its name, mnemonic and store; its accelerator and
            // callback are not looked at. Callbacks inside the submenu receive null client data.
            w = build_menu(pulldown, item->name, item->mnemonic, item->submenu, nullptr);
        } else {
            w = XtVaCreateManagedWidget(item->name, *item->widget_class, pulldown, NULL);
            if (item->mnemonic) XtVaSetValues(w, XmNmnemonic, (KeySym)item->mnemonic, NULL);
            if (item->accelerator) {
                XmString acc = XmStringCreateSimple((char*)item->accelerator_text);
                // Motif acts on the accelerator, while the accelerator text is only what the menu
                // displays. The two table fields have to be kept in step by hand.
                XtVaSetValues(w, XmNaccelerator, item->accelerator, XmNacceleratorText, acc, NULL);
                XmStringFree(acc);
            }
            if (item->callback) XtAddCallback(w, XmNactivateCallback, item->callback, client_data);
        }
        // For a submenu this stores the cascade button, as that is what the recursive call
        // returned.
        if (item->store) *item->store = w;
    }
    return cascade;
}

void set_wm_close(Widget w, XtCallbackProc callback, XtPointer client_data) {
    Widget shell = shell_of(w);
    if (!shell) return;
    // This stops Motif from closing the shell by itself, so the callback alone decides what a
    // close request does. Callbacks add up, so a second call for the same shell would make both
    // run.
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, NULL);
    Atom del = XmInternAtom(XtDisplay(shell), (char*)"WM_DELETE_WINDOW", False);
    XmAddWMProtocolCallback(shell, del, callback, client_data);
}

// False asks for an atom to be created if the server does not know it, so ol_win_attr is non-zero
// afterwards. Run this once the display is open and before the first dialog is built, because each
// dialog sets its properties only at creation.
void intern_openlook_atoms() {
    Display* d = app().display;
    ol_win_attr = XmInternAtom(d, (char*)"_OL_WIN_ATTR", False);
    ol_wt_other = XmInternAtom(d, (char*)"_OL_WT_OTHER", False);
    ol_decor_add = XmInternAtom(d, (char*)"_OL_DECOR_ADD", False);
    ol_decor_resize = XmInternAtom(d, (char*)"_OL_DECOR_RESIZE", False);
    ol_decor_header = XmInternAtom(d, (char*)"_OL_DECOR_HEADER", False);
    ol_decor_close = XmInternAtom(d, (char*)"_OL_DECOR_CLOSE", False);
}

void set_openlook_properties(Widget w) {
    Widget shell = shell_of(w);
    if (!shell || !XtIsRealized(shell) || !ol_win_attr) return;
    Window win = XtWindow(shell);
    // Xlib expects format 32 data as an array of longs, which is what Atom is, so the arrays can
    // be passed as they are. The last argument of each call is the number of elements and must
    // match its array.
    Atom attr[1] = {ol_wt_other};
    XChangeProperty(XtDisplay(shell), win, ol_win_attr, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(attr), 1);
    Atom decor[3] = {ol_decor_header, ol_decor_close, ol_decor_resize};
    XChangeProperty(XtDisplay(shell), win, ol_decor_add, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(decor), 3);
}

// Half the difference in size is added to the reference position. With a reference at x 100 and
// width 600, a dialog of width 200 goes to 100 + 400 / 2 = 300. A dialog wider than the reference
// gives a negative difference and starts to the left of it. No coordinates are translated, so both
// positions must be in the same space.
void centre_over(Widget dialog, Widget reference) {
    Position rx = 0, ry = 0;
    Dimension rw = 0, rh = 0, dw = 0, dh = 0;
    XtVaGetValues(reference, XmNx, &rx, XmNy, &ry, XmNwidth, &rw, XmNheight, &rh, NULL);
    XtVaGetValues(dialog, XmNwidth, &dw, XmNheight, &dh, NULL);
    int x = rx + (static_cast<int>(rw) - static_cast<int>(dw)) / 2;
    int y = ry + (static_cast<int>(rh) - static_cast<int>(dh)) / 2;
    XtVaSetValues(dialog, XmNx, (Position)x, XmNy, (Position)y, NULL);
}

// Runs a small event loop until the server reports the shell as viewable. Dispatching here can run
// other callbacks, so callers must expect state to change during the wait.
void wait_until_visible(Widget w) {
    Widget shell = shell_of(w);
    Widget top = app().toplevel;
    if (!shell || !top || !XtIsRealized(shell) || !XtIsRealized(top)) return;
    // The limit counts events, not time. It ends the loop if the window never becomes viewable
    // while other events keep arriving.
    for (int i = 0; i < 10000; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(XtDisplay(shell), XtWindow(shell), &a)) break;
        if (a.map_state == IsViewable) break;
        XWindowAttributes ta;
        // With the main window iconified the dialog may not be mapped at all, and XtAppNextEvent
        // could then block for good.
        if (!XGetWindowAttributes(XtDisplay(top), XtWindow(top), &ta) || ta.map_state != IsViewable)
            break;
        XEvent ev;
        XtAppNextEvent(app().context, &ev);
        XtDispatchEvent(&ev);
    }
    // Handles the exposures already waiting, so the window is drawn before the caller starts
    // longer work.
    XmUpdateDisplay(shell);
}

// Managing a dialog pops its shell up and unmanaging pops it down, so the flag follows the dialog
// without help from its callers. Call this once per dialog, which must lie below a shell.
void register_modal_flag(Widget dialog) {
    Widget shell = shell_of(dialog);
    XtAddCallback(shell, XmNpopupCallback, cb_set_modal_flag, (XtPointer)1);
    XtAddCallback(shell, XmNpopdownCallback, cb_set_modal_flag, (XtPointer)0);
}

// The argument is the widget inside a scrolled window, and its parent is asked for the bar. The
// result stays null if there is no parent or no bar.
Widget vertical_scroll_bar(Widget scrolled) {
    Widget sw = XtParent(scrolled);
    Widget bar = nullptr;
    if (sw) XtVaGetValues(sw, XmNverticalScrollBar, &bar, NULL);
    return bar;
}

static Widget horizontal_scroll_bar(Widget scrolled) {
    Widget sw = XtParent(scrolled);
    Widget bar = nullptr;
    if (sw) XtVaGetValues(sw, XmNhorizontalScrollBar, &bar, NULL);
    return bar;
}

// Gives the widget the trough colour of the scroll bar. Nothing changes without a bar, with the
// preference off or on a screen without colour.
void text_background(Widget w, Widget scroll_bar) {
    if (!scroll_bar || !pref_int(PREF_Enhance_Colors) || !is_color_screen()) return;
    Pixel trough;
    XtVaGetValues(scroll_bar, XmNtroughColor, &trough, NULL);
    XtVaSetValues(w, XmNbackground, trough, NULL);
}

void list_background(Widget list) {
    text_background(list, vertical_scroll_bar(list));
}

// Copies the other way round from text_background, from the text to the bar. It takes the
// background of that moment, so call it after the text has its final colour.
static void slider_colour(Widget text, Widget bar) {
    if (!bar) return;
    Pixel bg;
    XtVaGetValues(text, XmNbackground, &bg, NULL);
    XtVaSetValues(bar, XmNforeground, bg, NULL);
}

void slider_colours_vertical(Widget text) {
    slider_colour(text, vertical_scroll_bar(text));
}
void slider_colours_horizontal(Widget text) {
    slider_colour(text, horizontal_scroll_bar(text));
}

// Only text stored under the default tag is found, which is the tag text_to_cstring uses. Motif
// allocates the result, so it is copied and then released with XtFree.
std::string cstring_to_text(XmString s) {
    char* text = nullptr;
    if (!XmStringGetLtoR(s, (char*)XmFONTLIST_DEFAULT_TAG, &text) || !text)
        fatal_error("Trouble in cstring_to_text()");
    std::string out = text;
    XtFree(text);
    return out;
}

// Newlines in the text become line breaks, which lets dialog messages span several lines. The
// caller owns the result and must release it with XmStringFree.
XmString text_to_cstring(const std::string& text) {
    return XmStringCreateLtoR((char*)text.c_str(), (char*)XmFONTLIST_DEFAULT_TAG);
}

// Replaces the whole content and leaves nothing selected.
void set_list_items(Widget list, const std::vector<std::string>& items) {
    XmListDeleteAllItems(list);
    for (const auto& item : items) {
        XmString s = text_to_cstring(item);
        XmListAddItemUnselected(list, s, 0);
        XmStringFree(s);
    }
}

namespace {

void cb_history_pick(Widget list, XtPointer client, XtPointer call) {
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    // A click that deselected the item selects it again.
    if (!XmListPosSelected(list, cbs->item_position))
        XmListSelectPos(list, cbs->item_position, False);
    std::string item = cstring_to_text(cbs->item);
    XmTextFieldSetString(static_cast<Widget>(client), const_cast<char*>(item.c_str()));
}

} // namespace

// The widgets are created from top to bottom, because each one is attached to the widget above it.
HistoryList build_history_list(Widget form, XtCallbackProc apply) {
    HistoryList h{};
    Widget ll = XtVaCreateManagedWidget("listLabel", xmLabelGadgetClass, form, XmNtopAttachment,
                                        XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, NULL);
    // Visible items, width and scroll bar come from the fallback resources.
    Arg a[2];
    XtSetArg(a[0], XmNselectionPolicy, XmSINGLE_SELECT);
    XtSetArg(a[1], XmNlistSizePolicy, XmCONSTANT);
    h.list = XmCreateScrolledList(form, (char*)"list", a, 2);
    XtVaSetValues(XtParent(h.list), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, ll,
                  XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, NULL);
    XtManageChild(h.list);
    list_background(h.list);
    Widget tl = XtVaCreateManagedWidget("textLabel", xmLabelGadgetClass, form, XmNtopAttachment,
                                        XmATTACH_WIDGET, XmNtopWidget, XtParent(h.list),
                                        XmNtopOffset, 8, XmNleftAttachment, XmATTACH_FORM, NULL);
    h.text = XtVaCreateManagedWidget("text", xmTextFieldWidgetClass, form, XmNtopAttachment,
                                     XmATTACH_WIDGET, XmNtopWidget, tl, XmNleftAttachment,
                                     XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, NULL);
    XtAddCallback(h.list, XmNsingleSelectionCallback, cb_history_pick, h.text);
    XtAddCallback(h.list, XmNdefaultActionCallback, cb_history_pick, h.text);
    // Xt runs callbacks in the order they were added. cb_history_pick must come first so that the
    // field already holds the chosen text when apply runs.
    XtAddCallback(h.list, XmNdefaultActionCallback, apply, nullptr);
    return h;
}

} // namespace tarvo
