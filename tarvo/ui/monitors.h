// The transfer monitor, the multipurpose monitor and the abort notice.
// Their buttons only set a flag that the running engine reads.
#pragma once
#include <string>

namespace tarvo {

void show_transfer_monitor();
void monitor_reset();
void monitor_begin_file(const std::string& relative_path);
void monitor_started();
void monitor_progress();
void hide_transfer_monitor();
// The copy engine's abort flag, set by the transfer monitor's button.
bool& copy_abort_flag();

void show_mp_monitor(const std::string& title);
void mp_monitor_set_path(const std::string& text);
void mp_monitor_clear_path();
void hide_mp_monitor();
// Set by the multipurpose monitor's button, cleared when it is shown.
bool& operation_abort_flag();

void show_abort_notice();
void hide_abort_notice();

} // namespace tarvo
