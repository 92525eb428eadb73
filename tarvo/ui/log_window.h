// The log text area of the main window and the "saveLog" dialog.
#pragma once
#include <X11/Intrinsic.h>
#include <string>

namespace tarvo {

void attach_log_widget(Widget text);
void clear_log();
void save_log();
void scroll_log_to_top();
// The name the save dialog proposes.
std::string initial_log_file_name();

} // namespace tarvo
