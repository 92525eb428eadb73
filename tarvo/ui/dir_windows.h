// The three directory windows of each pane: the tabular list, the long list
// and the path window.
#pragma once
#include <string>
#include <vector>

namespace tarvo {

bool table_shown(int pane);
void fill_table(int pane, const std::vector<std::string>& entries);
void clear_table(int pane);
void set_table_cell(int pane, int index, bool selected);
void deselect_table(int pane);
// 0, or the nonzero result of the remote long listing.
int fill_long_window(int pane);
void update_path_window(int pane);

} // namespace tarvo
