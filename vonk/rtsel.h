// The thread selector's command loop: entering and leaving it, its prompt,
// item keys with ranges and the xterm mouse, and every selector command.
#pragma once

namespace vonk {

extern char sel_ret;
extern bool clean_screen, disp_status_line, empty_ok;

// `how`: 'U' lists read articles to make unread, a mode letter chooses the
// mode, 0 keeps it.  The result is the key that ended the selector.
char do_selector(int how);
int sel_command(int ch);
void sel_cleanup();
void sel_mouse();
void empty_complaint();
void rtsel_install();

} // namespace vonk
