// The idle-time start-up steps that build the dialogs one at a time, and the
// cache file entry points.
#include "app.h"
#include "connect_dialogs.h"
#include "diag_log.h"
#include "dialog_utils.h"
#include "host_cache.h"
#include "log_window.h"
#include "other_modules.h"
#include "prefs_dialog.h"

namespace tarvo {

// Builds the program's windows one table entry per idle call, and wraps reading and writing the
// cache file. startup_work_proc() runs the entry of steps at step_position and moves on by one, so
// the table's order is the order of building.
void read_cache_file() {
    read_cache_from_file();
}
int write_cache_file() {
    // Turns the success flag into 0 or -1 for the caller.
    return write_cache() ? 0 : -1;
}

namespace {

// An entry sets one of the two pointers. An entry with both null ends the table and must stay
// last.
struct StartupStep {
    void (*once)();
    void (*per_pane)(int);
};

void build_rconnect() {
    create_connect_dialog(false);
}
void build_aconnect() {
    create_connect_dialog(true);
}

const StartupStep steps[] = {
    {create_help_window, nullptr},
    {build_rconnect, nullptr},
    {build_aconnect, nullptr},
    {create_verify_dialog, nullptr},
    {create_prefs_dialog, nullptr},
    {create_monitor, nullptr},
    {create_mp_monitor, nullptr},
    {create_change_dir_dialog, nullptr},
    {nullptr, create_dir_table},
    {nullptr, create_dir_long},
    {nullptr, nullptr},
};

size_t step_position = 0;

} // namespace

Boolean startup_work_proc(XtPointer) {
    const StartupStep& s = steps[step_position];
    // The position stays on the end entry, and True makes Xt remove the work procedure.
    if (!s.once && !s.per_pane) return True;
    if (s.once)
        s.once();
    else {
        s.per_pane(0);
        s.per_pane(1);
    }
    ++step_position;
    return False;
}

} // namespace tarvo
