// What the panes show of their host: the entry list, the path menu and the
// directory cache, directory changes, and the reconnect offer.
#pragma once
#include <X11/Intrinsic.h>
#include <string>
#include <vector>

namespace tarvo {

int refresh_pane(int pane, bool keep_selection);
void change_directory(int pane, const std::string& path);
void update_dirname_menu(int pane);
void add_dir_to_cache(int pane);
// The selected entries as their bytes (with type symbols), in list order.
std::vector<std::string> selected_entries(int pane);
// Every entry of the pane's list as its bytes, row for row.
const std::vector<std::string>& pane_row_names(int pane);
int selected_count(int pane);
void clear_pane_selection(int pane);
// The reconnect offer for a pane whose control connection was lost.
void lost_connection(int pane);
// After every change of a pane's connection.
void connection_follow_up(int pane, bool with_cache);
// The selected entries with their type symbols removed, in list order.
std::vector<std::string> selected_names(int pane);

// Callbacks of the pane's list and path menu (client data: the pane).
void cb_list_selection(Widget, XtPointer, XtPointer);
void cb_list_default(Widget, XtPointer, XtPointer);
void cb_dirname_entry(Widget, XtPointer, XtPointer);
void cb_previous_dir(Widget, XtPointer, XtPointer);

} // namespace tarvo
