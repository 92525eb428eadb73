// The thread selector's command loop: entering and leaving it, its prompt,
// item keys with ranges and the xterm mouse, and every selector command.
#pragma once

#include "rtselpage.h"
#include "term.h"

namespace vonk {

// the selector's state is SelectorState (rtselpage.h)

// `how`: 'U' lists read articles to make unread, a mode letter chooses the
// mode, 0 keeps it.  Its keys are read on `line`.  The result is the key
// that ended the selector.
char do_selector(CommandLine& line, int how);

// What a selector command asks of the loop that read its key.
enum SelResult : int {
    sr_next_key = 0, // nothing to draw: the next key (the page first when the screen is not clean)
    sr_prompt = 1,   // the prompt again
    sr_marks = 2,    // the items' marks and the prompt
    sr_page = 3,     // the whole page
    sr_relist = 4,   // a new listing: what is listed changed
    sr_status = 5,   // the status message: under the prompt when the screen is clean, else the page
    sr_leave = 6,    // the selector ends with sel_ret
};

// Runs the command key `ch` (one of a table of handlers, anything else
// answers "Type ? for help."); a SelResult.  A command that reads a line
// (":", "!", "&", "/") reads it into `line`.
int sel_command(CommandLine& line, int ch);
void sel_cleanup();
void sel_mouse();
void empty_complaint();
void rtsel_install();

} // namespace vonk
