// The "prefs" dialog: one row per preference in file order.
#pragma once

namespace tarvo {

void create_prefs_dialog();
void display_current_prefs();
void apply_prefs();
void open_prefs_dialog();

} // namespace tarvo
