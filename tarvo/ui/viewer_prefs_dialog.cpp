// The Viewer Preferences dialog: a working copy of the viewer map edited
// with Add, Replace and Delete, committed by OK or Apply.
#include "viewers.h"

#include "app.h"
#include "dialog_utils.h"
#include "fatal.h"
#include "help.h"
#include "main_window.h"
#include "viewer_map.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>

namespace tarvo {

namespace {

// Edits a private copy of the viewer map, which replaces the real one on OK or Apply.
// open_viewer_prefs() copies the map into working, and fill_list() shows its extensions in the
// list. Selecting an item copies its entry into the two text fields, and a change of the extension
// field decides whether Add or Replace can be pressed. Add, Replace and Delete change working and
// refill the list. OK and Apply first offer to take in an edit left in the fields, while Cancel
// drops the copy.
Widget dialog, list, extension, command_line, add_button, replace_button;
ViewerMap working;

std::string field(Widget w) {
    char* s = XmTextFieldGetString(w);
    std::string out = s ? s : "";
    XtFree(s);
    return out;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\n");
    // Text of blanks alone gives an empty string here. For " ab " the first and last kept
    // positions are 1 and 2, so the length is 2 - 1 + 1 = 2.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\n") - b + 1);
}

// Fills the list in the order of working, so list position p always stands for working[p - 1].
// cb_select() and cb_delete() depend on that, so a change to the entries of working has to be
// followed by this call.
void fill_list(const std::string& select) {
    std::vector<std::string> words;
    for (const auto& e : working)
        words.push_back(entry_extension(e));
    set_list_items(list, words);
    // The first item is chosen when the wanted extension is not found.
    int position = 1;
    if (auto at = find_extension(working, select)) position = static_cast<int>(*at) + 1;
    // True makes Motif run the selection callback, so cb_select() fills the text fields as if the
    // user had clicked.
    XmListSelectPos(list, position, True);
    XmListSetKbdItemPos(list, position);
}

void cb_select(Widget, XtPointer, XtPointer call) {
    auto* cbs = static_cast<XmListCallbackStruct*>(call);
    // Motif counts from 1. A position of 0 would become a huge unsigned index, which the range
    // test below turns away.
    size_t i = static_cast<size_t>(cbs->item_position - 1);
    if (i >= working.size()) return;
    const std::string& e = working[i];
    XmTextFieldSetString(extension, const_cast<char*>(entry_extension(e).c_str()));
    XmTextFieldSetString(command_line, const_cast<char*>(entry_command(e).c_str()));
}

// Runs for typed text and for text set by cb_select() alike. A new extension allows Add, a known
// one allows Replace, and an empty one allows neither.
void cb_extension_changed(Widget, XtPointer, XtPointer) {
    std::string ext = normalise_extension(field(extension));
    bool known = !ext.empty() && find_extension(working, ext);
    XtSetSensitive(add_button, !ext.empty() && !known);
    XtSetSensitive(replace_button, known);
}

// Serves both buttons and the questions of check_pending_edit(). Refilling with the same extension
// selects the entry again, so the fields then show it as it was stored.
void add_or_replace() {
    std::string ext = normalise_extension(field(extension));
    if (ext.empty()) return;
    put_entry(working, make_entry(ext, trimmed(field(command_line))));
    fill_list(ext);
}

void cb_add(Widget, XtPointer, XtPointer) {
    add_or_replace();
}

void cb_delete(Widget, XtPointer, XtPointer) {
    int* positions = nullptr;
    int count = 0;
    // On success Motif allocates the array of positions, which is freed below. The list is
    // single-select, so the first position is enough.
    if (!XmListGetSelectedPos(list, &positions, &count) || count < 1) return;
    size_t i = static_cast<size_t>(positions[0] - 1);
    XtFree(reinterpret_cast<char*>(positions));
    if (i >= working.size()) return;
    // The "OTHERS" entry has to stay in the map, so it is refused before anything is erased.
    if (entry_extension(working[i]) == "OTHERS") {
        report_warning("Can't delete \"OTHERS\" - Use \"Add\" to replace.");
        return;
    }
    working.erase(working.begin() + static_cast<long>(i));
    fill_list("");
}

// An edit typed but not added: offers to add it.
void check_pending_edit() {
    // Compares the fields with working, so it must run before the map is committed. An extension
    // that is not in the map, or a known one with a different command, leads to a question. Saying
    // no leaves working as it is, and the commit goes ahead without the edit. The command is
    // trimmed, so blanks around it do not count as a change.
    std::string ext = normalise_extension(field(extension));
    if (ext.empty()) return;
    auto at = find_extension(working, ext);
    if (!at) {
        if (ask_question("You specified a new extension, but did not add it to the "
                         "list.\n\nDo you wish to add \"" +
                         ext + "\" to the list?"))
            add_or_replace();
        return;
    }
    if (trimmed(field(command_line)) != entry_command(working[*at]) &&
        ask_question("You edited the command line associated with an\nexisting extension, but "
                     "did not press the \"Replace\"\nbutton.\n\nDo you wish to replace the "
                     "command line associated\nwith \"" +
                     ext + "\"?"))
        add_or_replace();
}

// Shared by OK and Cancel. It drops the copy and makes the menu item sensitive again, which undoes
// what open_viewer_prefs() did.
void close_dialog() {
    working.clear();
    XtUnmanageChild(dialog);
    XtSetSensitive(main_widgets().viewer_prefs_item, True);
}

void cb_ok(Widget, XtPointer, XtPointer) {
    check_pending_edit();
    set_viewer_map(working);
    close_dialog();
}

void cb_apply(Widget, XtPointer, XtPointer) {
    check_pending_edit();
    // The dialog and the copy both stay, so editing can go on from here and a later Cancel drops
    // only what came after.
    set_viewer_map(working);
}

void cb_cancel(Widget, XtPointer, XtPointer) {
    close_dialog();
}

void cb_help(Widget, XtPointer, XtPointer) {
    set_status_ok();
    show_help_topic("Viewer Preferences");
}

Widget label(Widget form, const char* name) {
    return XtVaCreateManagedWidget(name, xmLabelGadgetClass, form, XmNalignment,
                                   XmALIGNMENT_BEGINNING, NULL);
}

void build() {
    if (dialog) return;
    Arg a[1];
    // Closing is left to close_dialog(), so the dialog is still up while OK asks about a pending
    // edit.
    XtSetArg(a[0], XmNautoUnmanage, False);
    dialog = XmCreatePromptDialog(app().toplevel, (char*)"viewPrefs", a, 1);
    XtUnmanageChild(XmSelectionBoxGetChild(dialog, XmDIALOG_SELECTION_LABEL));
    XtUnmanageChild(XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT));
    XtManageChild(XmSelectionBoxGetChild(dialog, XmDIALOG_APPLY_BUTTON));
    XtAddCallback(dialog, XmNokCallback, cb_ok, nullptr);
    XtAddCallback(dialog, XmNapplyCallback, cb_apply, nullptr);
    XtAddCallback(dialog, XmNcancelCallback, cb_cancel, nullptr);
    XtAddCallback(dialog, XmNhelpCallback, cb_help, nullptr);
    // The window manager's close acts as Cancel. Otherwise the window could go away with the menu
    // item still insensitive.
    set_wm_close(dialog, cb_cancel, nullptr);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, dialog, NULL);

    // Made before the list, which is attached to the top of this frame.
    Widget message_frame = XtVaCreateManagedWidget(
        "messageFrame", xmFrameWidgetClass, form, XmNbottomAttachment, XmATTACH_FORM,
        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, NULL);
    Widget rc =
        XtVaCreateManagedWidget("messageRowcolumn", xmRowColumnWidgetClass, message_frame, NULL);
    label(rc, "message1");
    label(rc, "message2");

    Widget ll = label(form, "listLabel");
    XtVaSetValues(ll, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, NULL);
    Arg la[2];
    XtSetArg(la[0], XmNselectionPolicy, XmSINGLE_SELECT);
    XtSetArg(la[1], XmNlistSizePolicy, XmCONSTANT);
    list = XmCreateScrolledList(form, (char*)"list", la, 2);
    // The scrolled window around the list is the form's child, so the attachments go on the
    // parent. It takes the left 40 percent, and the right column starts at 44.
    XtVaSetValues(XtParent(list), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, ll,
                  XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION,
                  XmNrightPosition, 40, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget,
                  message_frame, XmNbottomOffset, 10, NULL);
    XtManageChild(list);
    list_background(list);
    XtAddCallback(list, XmNsingleSelectionCallback, cb_select, nullptr);

    // Places a widget in the right column below another one. With no widget above it goes to the
    // top of the form, and the offset is not used.
    auto right_of_list = [&](Widget w, Widget above, int offset) {
        XtVaSetValues(w, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 44,
                      XmNrightAttachment, XmATTACH_FORM, NULL);
        if (above)
            XtVaSetValues(w, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, XmNtopOffset,
                          offset, NULL);
        else
            XtVaSetValues(w, XmNtopAttachment, XmATTACH_FORM, NULL);
    };
    Widget el = label(form, "extensionLabel");
    right_of_list(el, nullptr, 0);
    extension = XtVaCreateManagedWidget("extension", xmTextFieldWidgetClass, form, NULL);
    right_of_list(extension, el, 0);
    Widget cl = label(form, "commandLineLabel");
    right_of_list(cl, extension, 8);
    command_line = XtVaCreateManagedWidget("commandLine", xmTextFieldWidgetClass, form, NULL);
    right_of_list(command_line, cl, 0);
    Widget scroll = vertical_scroll_bar(list);
    text_background(extension, scroll);
    text_background(command_line, scroll);
    XtAddCallback(extension, XmNvalueChangedCallback, cb_extension_changed, nullptr);

    Widget edit_frame = XtVaCreateManagedWidget("editFrame", xmFrameWidgetClass, form, NULL);
    right_of_list(edit_frame, command_line, 12);
    Widget edit = XtVaCreateManagedWidget("editForm", xmFormWidgetClass, edit_frame, XmNmarginWidth,
                                          6, XmNmarginHeight, 6, NULL);
    // left and right are percentages of the edit form's width. A null above puts the button in the
    // top row.
    auto button = [&](const char* name, int left, int right, Widget above, XtCallbackProc cb) {
        Widget b =
            XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, edit, XmNleftAttachment,
                                    XmATTACH_POSITION, XmNleftPosition, left, XmNrightAttachment,
                                    XmATTACH_POSITION, XmNrightPosition, right, NULL);
        if (above)
            XtVaSetValues(b, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, XmNtopOffset,
                          6, NULL);
        else
            XtVaSetValues(b, XmNtopAttachment, XmATTACH_FORM, NULL);
        XtAddCallback(b, XmNactivateCallback, cb, nullptr);
        return b;
    };
    // Add and Replace share the top row, at 0 to 48 and 52 to 100, and Delete sits centred below.
    // Both call cb_add(), since the extension in the field decides which of the two it is.
    add_button = button("addButton", 0, 48, nullptr, cb_add);
    replace_button = button("replaceButton", 52, 100, nullptr, cb_add);
    button("deleteButton", 25, 75, add_button, cb_delete);
    set_openlook_properties(XtParent(dialog));
}

} // namespace

void open_viewer_prefs() {
    set_status_ok();
    build();
    // Stays insensitive while the dialog is open, so that a second opening does not overwrite the
    // edits in working.
    XtSetSensitive(main_widgets().viewer_prefs_item, False);
    working = viewer_map();
    // Cleared before fill_list(), whose selection writes the first entry into these fields. In the
    // other order that text would be lost.
    XmTextFieldSetString(extension, const_cast<char*>(""));
    XmTextFieldSetString(command_line, const_cast<char*>(""));
    fill_list("");
    XtManageChild(dialog);
    register_cursor_window(XtParent(dialog));
    XmProcessTraversal(extension, XmTRAVERSE_CURRENT);
}

} // namespace tarvo
