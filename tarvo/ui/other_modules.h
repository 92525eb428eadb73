// Entry points of the windows that the listing, transfer and operation-dialog
// modules provide to the main window and the start-up steps.
#pragma once
#include "help.h"
#include "viewers.h"

#include <X11/Intrinsic.h>

namespace tarvo {

void read_cache_file();
int write_cache_file();

void start_copy(int mode);
void open_change_dir(int pane);
void open_make_dir(int pane);
void open_path_window(int pane);
void open_long_window(int pane);
void open_table_window(int pane);
void open_wildcard(int pane);
void delete_selection(int pane, bool recursive);
void move_selection(int pane);
void open_rename(int pane);
void open_quote(int pane);
void fill_previous_dirs(int pane);

// Translation actions of the tabular directory list.
void resize_dirtable_action(Widget, XEvent*, String*, Cardinal*);
void dirtable_mouse_action(Widget, XEvent*, String*, Cardinal*);

// Builders of the start-up steps that belong to those modules.
void create_monitor();
void create_mp_monitor();
void create_change_dir_dialog();
void create_dir_table(int pane);
void create_dir_long(int pane);

} // namespace tarvo
