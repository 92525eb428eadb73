// The View button's end: showing a fetched file in the built-in viewer or
// an external one, the clean-up of the temporary directories, and the
// Viewer Preferences dialog.
#pragma once
#include <string>

namespace tarvo {

void view_file(int pane, const std::string& path);
int use_external_viewer(int pane, const std::string& command, const std::string& path);
// At quit.
void remove_view_dirs();
void open_viewer_prefs();

} // namespace tarvo
