// What the panes show of their host: the entry list, the path menu and the
// directory cache.  Listings of directories come from the listing module;
// until a pane has one its list stays empty.
#pragma once
#include <string>
#include <vector>

namespace tarvo {

int refresh_pane(int pane, bool keep_selection);
void update_dirname_menu(int pane);
void update_path_window(int pane);
void add_dir_to_cache(int pane);
std::vector<std::string> selected_entries(int pane);
int selected_count(int pane);
void clear_pane_selection(int pane);
// A pane whose control connection broke: closed and marked not connected.
void lost_connection(int pane);
// After every change of a pane's connection.
void connection_follow_up(int pane, bool with_cache);

} // namespace tarvo
