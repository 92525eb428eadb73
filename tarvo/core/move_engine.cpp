// The move engine (see move_engine.h).
#include "move_engine.h"

#include "control_conn.h"
#include "diag_log.h"
#include "engine_hooks.h"
#include "fatal.h"
#include "listings.h"
#include "pane.h"
#include "remote_cmds.h"
#include "remote_path.h"

namespace tarvo {

// Moves one selected entry per call by renaming it on the pane's own host, so the caller repeats
// the call until it returns true and then reads the outcome. An entry that fails is reported and
// skipped, while a lost connection ends the job.
bool move_step(MoveJob& job) {
    if (job.outcome != MoveJob::RUNNING) return true;
    // Tested before the abort request, so an abort that arrives after the last entry still ends as
    // DONE.
    if (job.entries.empty()) {
        job.outcome = MoveJob::DONE;
        return true;
    }
    if (job.abort_requested) {
        report_warning("Move(s) aborted");
        job.outcome = MoveJob::ABORTED;
        return true;
    }
    const PaneRecord& p = pane(job.pane);
    std::string name = job.entries.front();
    // Taken off the queue before the rename, so an entry that fails is not tried again.
    job.entries.pop_front();
    if (auto& f = engine_hooks().mp_monitor_set_path) f(name);
    // A name from a listing must not climb out of the directories chosen.
    if (!safe_entry_name(name)) {
        report_warning("Unable to move " + name);
        return false;
    }
    std::string from = entry_path(p.system, merge_paths(p.system, p.current_dir, name));
    std::string to = entry_path(p.system, merge_paths(p.system, job.destination, name));
    int r = p.host_kind == HOST_REMOTE ? rename_remote(job.pane, from, to)
                                       : rename_local(job.pane, from, to);
    if (r == R_LOST) {
        job.outcome = MoveJob::LOST;
        return true;
    }
    if (r < 0)
        report_warning("Unable to move " + name);
    else if (diagnostics_level() >= DIAG_NORMAL)
        append_to_log("*** Successfully moved:  " + name + "\n");
    return false;
}

} // namespace tarvo
