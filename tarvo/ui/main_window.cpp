// Main window, host panes, menus, status flag, icon and quitting.
#include "main_window.h"

#include "app.h"
#include "artwork.h"
#include "connect_dialogs.h"
#include "diag_log.h"
#include "dialog_utils.h"
#include "dir_windows.h"
#include "fatal.h"
#include "log_window.h"
#include "other_modules.h"
#include "pane.h"
#include "pane_view.h"
#include "prefs.h"
#include "prefs_dialog.h"
#include "viewer_map.h"

#include <X11/Xutil.h>
#include <Xm/CascadeBG.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MainW.h>
#include <Xm/MwmUtil.h>
#include <Xm/PanedW.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/SeparatoG.h>
#include <Xm/Text.h>
#include <Xm/ToggleBG.h>
#include <Xm/Xm.h>

#include <cstdlib>

namespace tarvo {

namespace {

// Builds the main window and keeps its controls in step with the two panes. The widgets live in
// the statics here, which other modules reach through pane_widgets and main_widgets; update
// functions test them for null where they may be called before the window exists. Menu callbacks
// mostly reset the status flag and hand over to another module, with the pane number carried as
// client data. After a change of connection or selection, update_copy_buttons and
// update_pane_sensitivity work out afresh which controls may be used. Quitting offers to save
// changed preferences, then cleans up and exits.
PaneWidgets panes_w[2];
MainWidgets main_w;
// Both pictures are made once by make_status_pictures; set_status_ok and set_status_error then
// only swap them in the label.
Pixmap ok_pixmap, error_pixmap;
Widget top_form;

// The pointer holds a small integer, not an address, and must not be dereferenced. It undoes the
// cast through long made where the callbacks are added.
int pane_of(XtPointer client) {
    return static_cast<int>(reinterpret_cast<long>(client));
}

void help_cb(Widget, XtPointer client, XtPointer) {
    show_help_topic(static_cast<const char*>(client));
}
// Xt keeps the topic pointer without copying the text, so the string must live as long as the
// widget; the callers here pass literals. A null widget is passed over, which lets callers hand in
// scroll bars that may not exist.
void add_help(Widget w, const char* topic) {
    if (w) XtAddCallback(w, XmNhelpCallback, help_cb, (XtPointer)topic);
}

// File, Log, Options and Help menus.
void cb_about(Widget, XtPointer, XtPointer) {
    set_status_ok();
    show_about();
}
void cb_clear_log(Widget, XtPointer, XtPointer) {
    clear_log();
}
void cb_save_log(Widget, XtPointer, XtPointer) {
    save_log();
}
void cb_prefs(Widget, XtPointer, XtPointer) {
    open_prefs_dialog();
}
void cb_viewer_prefs(Widget, XtPointer, XtPointer) {
    set_status_ok();
    open_viewer_prefs();
}
// The two files are written independently: a failure with the first is reported and the second is
// still tried.
void cb_save_prefs(Widget, XtPointer, XtPointer) {
    set_status_ok();
    if (save_prefs() != 0) report_warning("Unable to save user preferences.");
    if (write_viewer_map() != 0) report_warning("Unable to save viewer preferences.");
}
// The widget's name is the topic, so one callback serves several menu items. Changing the name of
// such an item changes the help text that is looked up.
void cb_help_topic(Widget w, XtPointer, XtPointer) {
    set_status_ok();
    show_help_topic(XtName(w));
}
void cb_context_help(Widget, XtPointer, XtPointer) {
    set_status_ok();
    pick_context_help();
}

// Pane menus; the client data is the pane.
void cb_connect_local(Widget, XtPointer client, XtPointer) {
    int p = pane_of(client);
    set_status_ok();
    if (pane(p).host_kind != HOST_NONE) disconnect_pane(p);
    connect_to_local(p);
}
void cb_connect_remote(Widget, XtPointer client, XtPointer) {
    open_connect_dialog(pane_of(client), false);
}
void cb_connect_anonymous(Widget, XtPointer client, XtPointer) {
    open_connect_dialog(pane_of(client), true);
}
void cb_disconnect(Widget, XtPointer client, XtPointer) {
    set_status_ok();
    disconnect_pane(pane_of(client));
}
void cb_change_dir(Widget, XtPointer c, XtPointer) {
    set_status_ok(), open_change_dir(pane_of(c));
}
void cb_make_dir(Widget, XtPointer c, XtPointer) {
    set_status_ok(), open_make_dir(pane_of(c));
}
void cb_path_window(Widget, XtPointer c, XtPointer) {
    set_status_ok(), open_path_window(pane_of(c));
}
void cb_long_window(Widget, XtPointer c, XtPointer) {
    set_status_ok(), open_long_window(pane_of(c));
}
void cb_table_window(Widget, XtPointer c, XtPointer) {
    set_status_ok(), open_table_window(pane_of(c));
}
void cb_select_all(Widget, XtPointer c, XtPointer) {
    set_status_ok();
    int p = pane_of(c);
    // The other pane is cleared too. If both kept a selection, update_copy_buttons would settle on
    // the left one, and Select All on the right would not give the expected copy direction.
    clear_pane_selection(0);
    clear_pane_selection(1);
    Widget list = panes_w[p].dir_list;
    int count = 0;
    XtVaGetValues(list, XmNitemCount, &count, NULL);
    // Motif counts list positions from 1. The False argument keeps the selection callback from
    // running for each entry, so the buttons and menus are brought up to date once, after the
    // loop.
    for (int i = 1; i <= count; ++i)
        XmListSelectPos(list, i, False);
    update_copy_buttons();
    update_pane_sensitivity(0);
    update_pane_sensitivity(1);
}
// Only this pane loses its selection, but the copy buttons depend on both panes and are worked out
// again.
void cb_deselect_all(Widget, XtPointer c, XtPointer) {
    set_status_ok();
    clear_pane_selection(pane_of(c));
    update_copy_buttons();
    update_pane_sensitivity(0);
    update_pane_sensitivity(1);
}
void cb_wildcard(Widget, XtPointer c, XtPointer) {
    set_status_ok(), open_wildcard(pane_of(c));
}
void cb_delete(Widget, XtPointer c, XtPointer) {
    set_status_ok(), delete_selection(pane_of(c), false);
}
void cb_move(Widget, XtPointer c, XtPointer) {
    set_status_ok(), move_selection(pane_of(c));
}
void cb_rename(Widget, XtPointer c, XtPointer) {
    set_status_ok(), open_rename(pane_of(c));
}
void cb_quote(Widget, XtPointer c, XtPointer) {
    set_status_ok(), open_quote(pane_of(c));
}
void cb_rdelete(Widget, XtPointer c, XtPointer) {
    set_status_ok(), delete_selection(pane_of(c), true);
}
// Runs as the Dir menu pops up, so the list of previous directories is filled in when it is about
// to be seen.
void cb_dir_menu_popup(Widget, XtPointer c, XtPointer) {
    fill_previous_dirs(pane_of(c));
}

// Here the client data is not a pane but the kind of operation: 0 copies, 1 copies recursively and
// 2 views. pane_of serves only to turn the pointer back into a number.
void cb_copy(Widget, XtPointer client, XtPointer) {
    set_status_ok();
    start_copy(pane_of(client));
}

// The menu tables store the address of a class variable, not the class itself; these variables
// give them one to point to.
WidgetClass push_gadget = xmPushButtonGadgetClass;
WidgetClass separator_gadget = xmSeparatorGadgetClass;
WidgetClass cascade_gadget = xmCascadeButtonGadgetClass;

// Draws both status pictures in the main window's colours, so main_w.main must exist by now. The
// label starts with the good picture, and its XmNuserData records the state: nonzero for good,
// zero for error. The two set_status functions rely on that mark.
Widget make_status_pictures(Widget label) {
    Pixel fg, bg;
    XtVaGetValues(main_w.main, XmNforeground, &fg, XmNbackground, &bg, NULL);
    CharArt ok = status_flag_art(true), bad = status_flag_art(false);
    ok_pixmap = render_char_art(ok, label, fg, bg);
    error_pixmap = render_char_art(bad, label, fg, bg);
    XtVaSetValues(label, XmNlabelType, XmPIXMAP, XmNlabelPixmap, ok_pixmap, XmNuserData,
                  (XtPointer)1, NULL);
    return label;
}

// Expands the one-bit emblem of size by size pixels to the screen's default depth, with fg for set
// bits and bg for the others. The bits are sent to the server during the call, so the local buffer
// may go; the pixmap belongs to the caller.
Pixmap bitmap_pixmap(Widget w, int size, Pixel fg, Pixel bg) {
    auto bits = emblem_bits(size);
    return XCreatePixmapFromBitmapData(XtDisplay(w), RootWindowOfScreen(XtScreen(w)),
                                       reinterpret_cast<char*>(bits.data()), size, size, fg, bg,
                                       DefaultDepthOfScreen(XtScreen(w)));
}

// Fills the gap between the two host forms and attaches to both, so both panes must have been
// built. The controls are stacked from the bottom up, each resting on the one made before it.
void build_center_controls(Widget parent) {
    Widget center = XtVaCreateManagedWidget(
        "centerControls", xmFormWidgetClass, parent, XmNmarginWidth, 10, XmNtopAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_WIDGET,
        XmNleftWidget, panes_w[0].host_form, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget,
        panes_w[1].host_form, NULL);
    // Ties w to both sides of the form and sets its bottom edge on the widget below, or on the
    // form's bottom when below is null. No top edge is attached, so spare height collects above
    // the logo.
    auto stretch = [](Widget w, Widget below, int offset) {
        XtVaSetValues(w, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, NULL);
        if (below)
            XtVaSetValues(w, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, below,
                          XmNbottomOffset, offset, NULL);
        else
            XtVaSetValues(w, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, offset, NULL);
    };
    main_w.xfer_mode_frame =
        XtVaCreateManagedWidget("xferModeFrame", xmFrameWidgetClass, center, NULL);
    stretch(main_w.xfer_mode_frame, nullptr, 19);
    Arg args[2];
    XtSetArg(args[0], XmNmarginHeight, 3);
    XtSetArg(args[1], XmNspacing, 0);
    Widget mode = XmCreateRadioBox(main_w.xfer_mode_frame, (char*)"xferMode", args, 2);
    // Only the value 1 starts in binary; any other value starts in ASCII. The two toggles get
    // opposite states, so exactly one is set at the start.
    bool binary = pref_int(PREF_Initial_Transfer_Mode) == 1;
    main_w.ascii = XtVaCreateManagedWidget("ascii", xmToggleButtonGadgetClass, mode, XmNspacing, 4,
                                           XmNmarginHeight, 0, XmNset, !binary, NULL);
    main_w.binary = XtVaCreateManagedWidget("binary", xmToggleButtonGadgetClass, mode, XmNspacing,
                                            4, XmNmarginHeight, 0, XmNset, binary, NULL);
    XtManageChild(mode);
    // The contextual pick looks at the widget it hits and not at its parents, so the box and both
    // toggles each need the topic.
    add_help(mode, "File Transfer Mode Control");
    add_help(main_w.ascii, "File Transfer Mode Control");
    add_help(main_w.binary, "File Transfer Mode Control");
    main_w.xfer_mode_label =
        XtVaCreateManagedWidget("xferModeLabel", xmLabelWidgetClass, center, NULL);
    stretch(main_w.xfer_mode_label, main_w.xfer_mode_frame, 0);
    main_w.xfer_ops_frame =
        XtVaCreateManagedWidget("xferOpsFrame", xmFrameWidgetClass, center, NULL);
    stretch(main_w.xfer_ops_frame, main_w.xfer_mode_label, 9);
    Widget ops = XtVaCreateManagedWidget("xferOps", xmRowColumnWidgetClass, main_w.xfer_ops_frame,
                                         XmNspacing, 0, NULL);
    main_w.copy_button = XtVaCreateManagedWidget("copyButton", xmPushButtonWidgetClass, ops, NULL);
    main_w.rcopy_button =
        XtVaCreateManagedWidget("rCopyButton", xmPushButtonWidgetClass, ops, NULL);
    main_w.view_button = XtVaCreateManagedWidget("viewButton", xmPushButtonWidgetClass, ops, NULL);
    // The numbers 0, 1 and 2 choose the operation in cb_copy and have nothing to do with panes.
    XtAddCallback(main_w.copy_button, XmNactivateCallback, cb_copy, (XtPointer)0);
    XtAddCallback(main_w.rcopy_button, XmNactivateCallback, cb_copy, (XtPointer)1);
    XtAddCallback(main_w.view_button, XmNactivateCallback, cb_copy, (XtPointer)2);
    add_help(main_w.copy_button, "Copy Button");
    add_help(main_w.rcopy_button, "Recursive Copy Button");
    add_help(main_w.view_button, "View Button");
    main_w.xfer_ops_label =
        XtVaCreateManagedWidget("xferOpsLabel", xmLabelWidgetClass, center, NULL);
    stretch(main_w.xfer_ops_label, main_w.xfer_ops_frame, 0);
    main_w.logo =
        XtVaCreateManagedWidget("logo", xmLabelWidgetClass, center, XmNlabelType, XmPIXMAP, NULL);
    // The logo label is created without a picture so that its own colours can be read first and
    // used to draw the 100 by 100 emblem.
    Pixel fg, bg;
    XtVaGetValues(main_w.logo, XmNforeground, &fg, XmNbackground, &bg, NULL);
    XtVaSetValues(main_w.logo, XmNlabelPixmap, bitmap_pixmap(main_w.logo, 100, fg, bg), NULL);
    stretch(main_w.logo, main_w.xfer_ops_label, 4);
}

// A label given a new pixmap of the same size is not always repainted.
void redraw(Widget w) {
    // Zero width and height mean the rest of the window, and True asks for Expose events, which
    // make the label paint itself again. A widget that is not realized has no window to clear, and
    // is painted when it first appears.
    if (XtIsRealized(w)) XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
}

} // namespace

// Any number other than 1 gives the left pane, so the index stays within the array. The reference
// leads to the shared record, and changes through it are seen here.
PaneWidgets& pane_widgets(int p) {
    return panes_w[p == 1 ? 1 : 0];
}
MainWidgets& main_widgets() {
    return main_w;
}

// 1 for binary, 0 for ASCII, and also 0 while the toggle has not been created.
int transfer_mode() {
    return main_w.binary && XmToggleButtonGadgetGetState(main_w.binary) ? 1 : 0;
}

namespace {

// The pane's form on its side of the window and the host name at its top.
void build_host_frame(int p, Widget parent) {
    PaneWidgets& w = panes_w[p];
    const bool left = p == 0;
    w.host_form = XtVaCreateManagedWidget(left ? "leftHost" : "rightHost", xmFormWidgetClass,
                                          parent, XmNtopAttachment, XmATTACH_FORM,
                                          XmNbottomAttachment, XmATTACH_FORM, NULL);
    // The left pane takes 0 to 38 percent of the width and the right one 62 to 100. The 24 percent
    // between them go to the centre controls, which attach to the inner edges.
    if (left)
        XtVaSetValues(w.host_form, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                      XmATTACH_POSITION, XmNrightPosition, 38, NULL);
    else
        XtVaSetValues(w.host_form, XmNrightAttachment, XmATTACH_FORM, XmNleftAttachment,
                      XmATTACH_POSITION, XmNleftPosition, 62, NULL);
    // The label copies the compound string, so this one is freed right after the label is created.
    XmString nc = XmStringCreateSimple((char*)"Not Connected");
    w.host_name = XtVaCreateManagedWidget("hostName", xmLabelWidgetClass, w.host_form,
                                          XmNlabelString, nc, XmNtopAttachment, XmATTACH_FORM,
                                          XmNtopOffset, 14, XmNleftAttachment, XmATTACH_FORM,
                                          XmNrightAttachment, XmATTACH_FORM, NULL);
    XmStringFree(nc);
    add_help(w.host_name, left ? "Left Host Name" : "Right Host Name");
}

// The pane's menu bar (Connect, Dir, Select, Ops) with the previous
// directories' submenu; the bar, for what is laid out below it.
Widget build_host_menus(int p) {
    PaneWidgets& w = panes_w[p];
    const bool left = p == 0;
    XtPointer client = reinterpret_cast<XtPointer>(static_cast<long>(p));
    Widget bar = XmCreateMenuBar(w.host_form, (char*)"hostMenuBar", nullptr, 0);
    XtVaSetValues(bar, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 43, XmNleftAttachment,
                  XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, NULL);
    // Each table ends with an entry of nulls. The last field of an entry says where the created
    // widget is to be stored; the items kept this way are the ones update_pane_sensitivity dims
    // later.
    MenuItem connect_items[] = {
        {"Connect to Local", &push_gadget, 0, nullptr, nullptr, cb_connect_local, nullptr,
         &w.connect_local},
        {"Connect to Remote...", &push_gadget, 0, nullptr, nullptr, cb_connect_remote, nullptr,
         &w.connect_remote},
        {"Connect to Anonymous...", &push_gadget, 0, nullptr, nullptr, cb_connect_anonymous,
         nullptr, &w.connect_anonymous},
        {"separator", &separator_gadget, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"Disconnect", &push_gadget, 0, nullptr, nullptr, cb_disconnect, nullptr, &w.disconnect},
        {nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr}};
    // Holds nothing but the end mark: it makes build_menu create an empty submenu, to which the
    // buttons are added further down.
    MenuItem previous[] = {{nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr}};
    Widget previous_cascade = nullptr;
    MenuItem dir_items[] = {
        {"Go to Previous Directory", &cascade_gadget, 0, nullptr, nullptr, nullptr, previous,
         &previous_cascade},
        {"Change Directory...", &push_gadget, 0, nullptr, nullptr, cb_change_dir, nullptr, nullptr},
        {"Make Directory...", &push_gadget, 0, nullptr, nullptr, cb_make_dir, nullptr, nullptr},
        {"separator", &separator_gadget, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"Display Directory Path...", &push_gadget, 0, nullptr, nullptr, cb_path_window, nullptr,
         nullptr},
        {"Display Directory (Long)...", &push_gadget, 0, nullptr, nullptr, cb_long_window, nullptr,
         nullptr},
        {"Display Directory (Table)...", &push_gadget, 0, nullptr, nullptr, cb_table_window,
         nullptr, nullptr},
        {nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr}};
    MenuItem select_items[] = {
        {"Select All Entries", &push_gadget, 0, nullptr, nullptr, cb_select_all, nullptr, nullptr},
        {"Deselect All Entries", &push_gadget, 0, nullptr, nullptr, cb_deselect_all, nullptr,
         nullptr},
        {"Use Wildcard...", &push_gadget, 0, nullptr, nullptr, cb_wildcard, nullptr, nullptr},
        {nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr}};
    MenuItem ops_items[] = {
        {"Delete Selected Entry(s)...", &push_gadget, 0, nullptr, nullptr, cb_delete, nullptr,
         &w.delete_item},
        {"Move Selected Entry(s)...", &push_gadget, 0, nullptr, nullptr, cb_move, nullptr,
         &w.move_item},
        {"Rename Selected Entry(s)...", &push_gadget, 0, nullptr, nullptr, cb_rename, nullptr,
         &w.rename_item},
        {"Send Quoted Command...", &push_gadget, 0, nullptr, nullptr, cb_quote, nullptr,
         &w.quote_item},
        {"separator", &separator_gadget, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"Recursively Delete Selected Entry(s)...", &push_gadget, 0, nullptr, nullptr, cb_rdelete,
         nullptr, &w.rdelete_item},
        {nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr}};
    w.connect = build_menu(bar, "Connect", 0, connect_items, client);
    w.dir = build_menu(bar, "Dir", 0, dir_items, client);
    w.select = build_menu(bar, "Select", 0, select_items, client);
    w.ops = build_menu(bar, "Ops", 0, ops_items, client);
    XtManageChild(bar);
    add_help(w.connect, left ? "Left Connect Menu" : "Right Connect Menu");
    add_help(w.dir, left ? "Left Dir Menu" : "Right Dir Menu");
    add_help(w.select, left ? "Left Select Menu" : "Right Select Menu");
    add_help(w.ops, left ? "Left Ops Menu" : "Right Ops Menu");

    // previous_cascade is filled in while the Dir menu is built, so this must follow the
    // build_menu calls.
    Widget submenu = nullptr;
    XtVaGetValues(previous_cascade, XmNsubMenuId, &submenu, NULL);
    // The buttons are created unmanaged and stay hidden until they are given a directory. The 30
    // must not exceed the room in previous_dirs.
    for (int i = 0; i < 30; ++i) {
        w.previous_dirs[i] = XtVaCreateWidget("Dummy", xmPushButtonGadgetClass, submenu, NULL);
        XtAddCallback(w.previous_dirs[i], XmNactivateCallback, cb_previous_dir, client);
    }
    Widget dir_pulldown = nullptr;
    XtVaGetValues(w.dir, XmNsubMenuId, &dir_pulldown, NULL);
    // A popup callback belongs to the menu shell, which is the parent of the pulldown; added to
    // the pulldown itself it would not run.
    XtAddCallback(XtParent(dir_pulldown), XmNpopupCallback, cb_dir_menu_popup, client);
    return bar;
}

// The option menu of the current directory's components, below the bar;
// its form, for the list below it.
Widget build_dir_name_menu(int p, Widget bar) {
    PaneWidgets& w = panes_w[p];
    const bool left = p == 0;
    XtPointer client = reinterpret_cast<XtPointer>(static_cast<long>(p));
    Widget name_form = XtVaCreateManagedWidget("dirNameForm", xmFormWidgetClass, w.host_form,
                                               XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, bar,
                                               XmNtopOffset, 12, XmNleftAttachment, XmATTACH_FORM,
                                               XmNrightAttachment, XmATTACH_FORM, NULL);
    w.dir_name_menu = XmCreatePulldownMenu(name_form, (char*)"dirNameMenu", nullptr, 0);
    // All 20 entries are made ahead and left unmanaged, so a change of directory needs only
    // relabelling and showing. The count must fit dir_name_entries.
    for (int i = 0; i < 20; ++i) {
        w.dir_name_entries[i] =
            XtVaCreateWidget("Dummy", xmPushButtonGadgetClass, w.dir_name_menu, NULL);
        XtAddCallback(w.dir_name_entries[i], XmNactivateCallback, cb_dirname_entry, client);
    }
    // One entry is managed before the option menu is created, so that the menu does not start from
    // an empty pulldown.
    XtManageChild(w.dir_name_entries[0]);
    Arg oa[1];
    XtSetArg(oa[0], XmNsubMenuId, w.dir_name_menu);
    w.dir_name = XmCreateOptionMenu(name_form, (char*)"dirName", oa, 1);
    XtManageChild(w.dir_name);
    add_help(XmOptionButtonGadget(w.dir_name),
             left ? "Left Directory Name Menu" : "Right Directory Name Menu");
    return name_form;
}

void build_dir_list(int p, Widget name_form) {
    PaneWidgets& w = panes_w[p];
    const bool left = p == 0;
    XtPointer client = reinterpret_cast<XtPointer>(static_cast<long>(p));
    Arg la[2];
    // A constant size policy keeps long file names from widening the list; they are reached with
    // the horizontal scroll bar. Multiple selection lets a click toggle one entry and leave the
    // others, and it is the policy under which the selection callback added below is called.
    XtSetArg(la[0], XmNlistSizePolicy, XmCONSTANT);
    XtSetArg(la[1], XmNselectionPolicy, XmMULTIPLE_SELECT);
    w.dir_list = XmCreateScrolledList(w.host_form, (char*)"dirList", la, 2);
    // The list sits inside a scrolled window, and that is the form's child. The attachments
    // therefore go on XtParent; on the list itself they would have no effect.
    XtVaSetValues(XtParent(w.dir_list), XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                  XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNtopAttachment,
                  XmATTACH_WIDGET, XmNtopWidget, name_form, NULL);
    XtManageChild(w.dir_list);
    XtAddCallback(w.dir_list, XmNmultipleSelectionCallback, cb_list_selection, client);
    XtAddCallback(w.dir_list, XmNdefaultActionCallback, cb_list_default, client);
    list_background(w.dir_list);
    const char* list_topic = left ? "Left Directory List" : "Right Directory List";
    add_help(w.dir_list, list_topic);
    // The scroll bars are widgets of their own and need the topic too. Both start as null, and
    // add_help skips one that is not there.
    Widget hsb = nullptr, vsb = nullptr;
    XtVaGetValues(XtParent(w.dir_list), XmNhorizontalScrollBar, &hsb, XmNverticalScrollBar, &vsb,
                  NULL);
    add_help(hsb, list_topic);
    add_help(vsb, list_topic);
}

} // namespace

// The parts are built from top to bottom, because the menu bar and the directory form are passed
// on as the widget to which the next part attaches its top.
void build_host_pane(int p, Widget parent) {
    build_host_frame(p, parent);
    Widget bar = build_host_menus(p);
    Widget name_form = build_dir_name_menu(p, bar);
    build_dir_list(p, name_form);
}

// Creates the widgets from the top down: menu bar, then the form with both panes and the centre
// controls, then the status flag and the log. Only at the end is the paned window managed and
// given to the main window, so that its children are laid out together and not one by one.
void build_main_window() {
    main_w.main = XtVaCreateManagedWidget("main", xmMainWindowWidgetClass, app().toplevel, NULL);
    main_w.menu_bar = XmCreateMenuBar(main_w.main, (char*)"mainMenuBar", nullptr, 0);
    MenuItem file_items[] = {
        {"About QOST TARVO", &push_gadget, 'A', nullptr, nullptr, cb_about, nullptr, nullptr},
        {"Quit", &push_gadget, 'Q', nullptr, nullptr, cb_quit, nullptr, nullptr},
        {nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr}};
    MenuItem log_items[] = {
        {"Clear Log", &push_gadget, 'C', nullptr, nullptr, cb_clear_log, nullptr, nullptr},
        {"Save Log...", &push_gadget, 'S', nullptr, nullptr, cb_save_log, nullptr, nullptr},
        {nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr}};
    MenuItem options_items[] = {
        {"Preferences...", &push_gadget, 'P', nullptr, nullptr, cb_prefs, nullptr, nullptr},
        {"Viewer Preferences...", &push_gadget, 'V', nullptr, nullptr, cb_viewer_prefs, nullptr,
         &main_w.viewer_prefs_item},
        {"Save Preferences", &push_gadget, 'S', nullptr, nullptr, cb_save_prefs, nullptr, nullptr},
        {nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr}};
    MenuItem help_items[] = {
        {"Using Help", &push_gadget, 'U', nullptr, nullptr, cb_help_topic, nullptr, nullptr},
        {"QOST TARVO Overview", &push_gadget, 'O', nullptr, nullptr, cb_help_topic, nullptr,
         nullptr},
        {"Getting Started", &push_gadget, 'G', nullptr, nullptr, cb_help_topic, nullptr, nullptr},
        {"separator", &separator_gadget, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"Contextual Help", &push_gadget, 'C', nullptr, nullptr, cb_context_help, nullptr, nullptr},
        {nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr}};
    add_help(build_menu(main_w.menu_bar, "File", 'F', file_items, nullptr), "File Menu");
    add_help(build_menu(main_w.menu_bar, "Log", 'L', log_items, nullptr), "Log Menu");
    add_help(build_menu(main_w.menu_bar, "Options", 'O', options_items, nullptr), "Options Menu");
    Widget help = build_menu(main_w.menu_bar, "Help", 'H', help_items, nullptr);
    // The menu bar sets the widget named here apart from the others, at its far end.
    XtVaSetValues(main_w.menu_bar, XmNmenuHelpWidget, help, NULL);
    XtManageChild(main_w.menu_bar);

    main_w.paned = XtVaCreateWidget("pane", xmPanedWindowWidgetClass, main_w.main, NULL);
    top_form = XtVaCreateManagedWidget("topForm", xmFormWidgetClass, main_w.paned, XmNheight, 420,
                                       XmNmarginWidth, 5, NULL);
    // Both panes come before the centre controls, which attach to the panes' forms.
    build_host_pane(0, top_form);
    build_host_pane(1, top_form);
    build_center_controls(top_form);

    Widget bottom = XtVaCreateManagedWidget("bottomForm", xmFormWidgetClass, main_w.paned, NULL);
    Widget flag_frame = XtVaCreateManagedWidget(
        "resultFlagFrame", xmFrameWidgetClass, bottom, XmNtopAttachment, XmATTACH_FORM,
        XmNtopOffset, 2, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5, NULL);
    main_w.result_flag =
        XtVaCreateManagedWidget("resultFlag", xmLabelWidgetClass, flag_frame, NULL);
    make_status_pictures(main_w.result_flag);
    add_help(main_w.result_flag, "Status Flag");
    Arg ta[1];
    XtSetArg(ta[0], XmNeditMode, XmMULTI_LINE_EDIT);
    main_w.log = XmCreateScrolledText(bottom, (char*)"log", ta, 1);
    // As with the directory lists, the scrolled window around the text takes the attachments. Its
    // left edge follows the flag's frame, so the log gets whatever width the flag leaves.
    XtVaSetValues(XtParent(main_w.log), XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
                  XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 5,
                  XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, flag_frame, XmNleftOffset, 7,
                  NULL);
    XtManageChild(main_w.log);
    slider_colours_vertical(main_w.log);
    slider_colours_horizontal(main_w.log);
    text_background(main_w.log, vertical_scroll_bar(main_w.log));
    add_help(main_w.log, "Diagnostics Log Window");
    Widget hsb = nullptr, vsb = nullptr;
    XtVaGetValues(XtParent(main_w.log), XmNhorizontalScrollBar, &hsb, XmNverticalScrollBar, &vsb,
                  NULL);
    add_help(hsb, "Diagnostics Log Window");
    add_help(vsb, "Diagnostics Log Window");
    // From here on, appended log text also reaches this widget; until this call the log had no
    // widget to show it in.
    attach_log_widget(main_w.log);
    XtManageChild(main_w.paned);
    // The three null arguments stand for no command area and no scroll bars; the paned window is
    // the work area.
    XmMainWindowSetAreas(main_w.main, main_w.menu_bar, nullptr, nullptr, nullptr, main_w.paned);
}

// Called at the start of most commands to clear an earlier error. It returns early when there is
// no flag yet or when the flag already shows the good state, so repeated calls cost no repainting.
void set_status_ok() {
    Widget f = main_w.result_flag;
    if (!f) return;
    XtPointer state = nullptr;
    XtVaGetValues(f, XmNuserData, &state, NULL);
    if (state) return;
    XtVaSetValues(f, XmNlabelPixmap, ok_pixmap, XmNuserData, (XtPointer)1, NULL);
    redraw(f);
}

// The counterpart of set_status_ok: the error picture stays until that function is called, and
// further errors change nothing. Picture and XmNuserData are set together, since the next call
// judges the state by the mark alone.
void set_status_error() {
    Widget f = main_w.result_flag;
    if (!f) return;
    XtPointer state = nullptr;
    XtVaGetValues(f, XmNuserData, &state, NULL);
    if (!state) return;
    XtVaSetValues(f, XmNlabelPixmap, error_pixmap, XmNuserData, (XtPointer)0, NULL);
    redraw(f);
}

// Dimming a parent also blocks input to the widgets inside it, so these six cover the transfer
// controls and everything in both panes. The main menu bar and the log are not among them and stay
// usable. Null entries are skipped, for calls before the window is built.
void set_controls_sensitive(bool flag) {
    for (Widget w : {main_w.xfer_ops_label, main_w.xfer_ops_frame, main_w.xfer_mode_label,
                     main_w.xfer_mode_frame, panes_w[0].host_form, panes_w[1].host_form})
        if (w) XtSetSensitive(w, flag);
}

void update_host_label(int p) {
    Widget label = panes_w[p].host_name;
    if (!label) return;
    std::string text = pane_label_text(p);
    XmString s = XmStringCreateSimple((char*)text.c_str());
    XtVaSetValues(label, XmNlabelString, s, NULL);
    XmStringFree(s);
}

// Does nothing for a pane that is not connected, so a repeated call does no harm. Otherwise it
// closes a remote control connection, marks the pane as unconnected, and refreshes the list before
// the buttons, menus, path window and label that describe the pane.
void disconnect_pane(int p) {
    PaneRecord& r = pane(p);
    if (r.host_kind == HOST_NONE) return;
    // Must come before the kind is reset, as the kind is what tells a remote pane from a local
    // one.
    if (r.host_kind == HOST_REMOTE) close_control(p);
    r.host_kind = HOST_NONE;
    // fatal_error exits the program, so the updates below run only after a successful refresh.
    if (refresh_pane(p, false) != 0) fatal_error("Unexpected error disconnecting from host");
    update_copy_buttons();
    update_dirname_menu(p);
    update_path_window(p);
    update_host_label(p);
    update_pane_sensitivity(p);
}

// A null Connect menu means the pane has not been built, and nothing is done. The Connect menu
// itself is not dimmed here, since it is the way out of the unconnected state.
void update_pane_sensitivity(int p) {
    PaneWidgets& w = panes_w[p];
    if (!w.connect) return;
    int kind = pane(p).host_kind;
    bool connected = kind != HOST_NONE;
    for (Widget x : {w.disconnect, w.dir, w.select, w.ops})
        XtSetSensitive(x, connected);
    // Without a connection the whole Ops menu is dimmed, so its items can keep their old state
    // until the next connection. Recursive deletion needs both a selection and the preference that
    // enables it.
    if (connected) {
        bool selection = selected_count(p) > 0;
        XtSetSensitive(w.delete_item, selection);
        XtSetSensitive(w.move_item, selection);
        XtSetSensitive(w.rename_item, selection);
        XtSetSensitive(w.rdelete_item, selection && pref_int(PREF_Recursive_Delete_Enabled));
    }
    // A local pane cannot be connected to local again, and quoted commands are not offered for it.
    // An unconnected pane leaves the quote item sensitive, but its menu is dimmed.
    XtSetSensitive(w.connect_local, kind != HOST_LOCAL);
    XtSetSensitive(w.quote_item, kind != HOST_LOCAL);
}

// Copying needs both panes connected and a selection in one of them; the arrows point away from
// the pane with the selection. With 2 entries selected on the left and none on the right the label
// is ">>Copy>>". With 3 selected but the other pane unconnected it is a plain, dimmed "Copy".
void update_copy_buttons() {
    if (!main_w.copy_button) return;
    bool both = pane(0).host_kind != HOST_NONE && pane(1).host_kind != HOST_NONE;
    int left = selected_count(0), right = selected_count(1);
    const char* copy = "Copy";
    const char* rcopy = "Rcopy";
    bool active = false;
    // The left pane is tested first, so it decides the direction if both have a selection.
    if (both && left > 0) {
        copy = ">>Copy>>", rcopy = ">>Rcopy>>", active = true;
    } else if (both && right > 0) {
        copy = "<<Copy<<", rcopy = "<<Rcopy<<", active = true;
    }
    XmString c = XmStringCreateSimple((char*)copy), r = XmStringCreateSimple((char*)rcopy);
    XtVaSetValues(main_w.copy_button, XmNlabelString, c, XmNsensitive, active, NULL);
    XtVaSetValues(main_w.rcopy_button, XmNlabelString, r, XmNsensitive, active, NULL);
    XmStringFree(c);
    XmStringFree(r);
    // Viewing takes exactly one selected entry in a pane and does not need the other pane
    // connected: counts of 0 and 1 enable it, 0 and 2 do not.
    XtSetSensitive(main_w.view_button, left == 1 || right == 1);
}

// Gives the top-level window an emblem in a size the window manager accepts. Without Motif's
// window manager, without announced icon sizes or without a match, the icon is left as it was.
void set_icon_pixmap() {
    Widget top = app().toplevel;
    if (!XmIsMotifWMRunning(top)) return;
    XIconSize* sizes = nullptr;
    int count = 0;
    if (!XGetIconSizes(app().display, app().root, &sizes, &count) || count <= 0) return;
    // A size fits when a single announced entry accepts it both as width and as height; a width
    // from one entry and a height from another do not count.
    auto fits = [&](int s) {
        for (int i = 0; i < count; ++i) {
            const XIconSize& z = sizes[i];
            // Allowed values run from lo to hi in steps of inc. With 32, 64 and 16, the value 64
            // passes (32 % 16 is 0) and 50 fails (18 % 16 is 2). An increment of zero or less
            // allows only lo itself, which also avoids dividing by zero.
            auto ok = [](int v, int lo, int hi, int inc) {
                if (v < lo || v > hi) return false;
                return inc <= 0 ? v == lo : (v - lo) % inc == 0;
            };
            if (ok(s, z.min_width, z.max_width, z.width_inc) &&
                ok(s, z.min_height, z.max_height, z.height_inc))
                return true;
        }
        return false;
    };
    // The larger emblem is preferred; 0 means that neither size fits.
    int chosen = fits(64) ? 64 : fits(50) ? 50 : 0;
    // fits reads this array through its captured reference, so it may be freed only after the last
    // call of fits.
    XFree(sizes);
    if (!chosen) return;
    Screen* scr = XtScreen(top);
    // The pixmap is not freed here, because the window manager goes on using it for the icon.
    Pixmap pm = bitmap_pixmap(top, chosen, BlackPixelOfScreen(scr), WhitePixelOfScreen(scr));
    XtVaSetValues(top, XmNiconPixmap, pm, NULL);
}

// The question is asked only when something has changed, and only the changed set is written.
// Answering no drops the changes but still quits, and a failed save gives a warning without
// stopping the exit.
void cb_quit(Widget, XtPointer, XtPointer) {
    bool prefs = prefs_changed(), viewer = viewer_map_changed();
    if ((prefs || viewer) && ask_question("Do you want to save the user preferences?")) {
        if (prefs && save_prefs() != 0) report_warning("Unable to save user preferences.");
        if (viewer && write_viewer_map() != 0) report_warning("Unable to save viewer preferences.");
    }
    // The view directories and the cache file are dealt with before std::exit, which does not
    // return.
    remove_view_dirs();
    write_cache_file();
    std::exit(0);
}

} // namespace tarvo
