// The main window: two host panes, the transfer controls between them, the
// status flag and the diagnostics log.
#pragma once
#include <X11/Intrinsic.h>

namespace tarvo {

struct PaneWidgets {
    Widget host_form, host_name, connect, dir, select, ops;
    Widget connect_local, connect_remote, connect_anonymous, disconnect;
    Widget delete_item, move_item, rename_item, quote_item, rdelete_item;
    Widget dir_name, dir_name_menu, dir_name_entries[20];
    Widget dir_list;
    Widget previous_dirs[30];
};

struct MainWidgets {
    Widget main, menu_bar, paned;
    Widget copy_button, rcopy_button, view_button, ascii, binary;
    Widget xfer_mode_label, xfer_mode_frame, xfer_ops_label, xfer_ops_frame, logo;
    Widget result_flag, log;
    Widget viewer_prefs_item;
};

PaneWidgets& pane_widgets(int pane);
MainWidgets& main_widgets();

void build_main_window();
void build_host_pane(int pane, Widget parent);
void set_status_ok();
void set_status_error();
void set_controls_sensitive(bool flag);
void disconnect_pane(int pane);
void update_pane_sensitivity(int pane);
void update_copy_buttons();
void update_host_label(int pane);
void set_icon_pixmap();
void cb_quit(Widget, XtPointer, XtPointer);
// The transfer mode the toggles show: 0 ASCII, 1 binary.
int transfer_mode();

} // namespace tarvo
