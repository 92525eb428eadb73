// The delete engine (see delete_engine.h).
#include "delete_engine.h"

#include "control_conn.h"
#include "diag_log.h"
#include "engine_hooks.h"
#include "fatal.h"
#include "listings.h"
#include "pane.h"
#include "prefs.h"
#include "remote_cmds.h"
#include "remote_path.h"
#include "server_types.h"

namespace tarvo {

namespace {

// Deletes a selection depth first, one small step per delete_step call, so that the caller can act
// between entries. The job is a stack: the front of each level is the entry in work, and the
// fronts from level 0 down to the current one spell its path. A directory stays at the front of
// its level while its contents are removed a level deeper, and emptied then marks it for removal
// instead of a second walk. An entry that cannot be deleted is warned about and dropped, while a
// lost connection ends the job as LOST.
bool lost(DeleteJob& job) {
    job.outcome = DeleteJob::LOST;
    return true;
}

bool done(DeleteJob& job) {
    job.outcome = DeleteJob::DONE;
    return true;
}

// Removes one remote entry: 0, -1 or -3.
int delete_remote(DeleteJob& job, const std::string& full, bool emptied) {
    const PaneRecord& p = pane(job.pane);
    if (p.system == SYS_VMS && full.ends_with("]")) {
        // VMS_3_0 is given the directory as an entry of its parent, so a path without such a form
        // fails here and nothing is sent.
        if (p.server != SRV_VMS_3_0) return remove_remote_dir(job.pane, full, true);
        std::string parent = vms_parent_form(full);
        if (parent.empty()) return R_FAIL;
        return remove_remote_dir(job.pane, parent, true);
    }
    // A directory the engine has just emptied goes with RMD on every server.
    if (emptied) return remove_remote_dir(job.pane, full, true);
    if (p.server == SRV_MAC_FTPD) {
        // Whether the directory change succeeds tells a directory from a file; a refusal falls
        // through to the file deletion.
        int r = change_remote_dir(job.pane, full, true, false);
        if (r == R_LOST) return R_LOST;
        if (r == 0) return remove_remote_dir(job.pane, full, true);
    }
    return delete_remote_file(job.pane, full, true);
}

} // namespace

std::string vms_parent_form(const std::string& path) {
    size_t dot = path.rfind('.');
    size_t close = path.rfind(']');
    size_t open = path.rfind('[');
    // The last dot must lie inside the brackets: "[A.B.C]" becomes "[A.B]C", while "[A]" and
    // "[A]B.C" give an empty string.
    if (dot == std::string::npos || close == std::string::npos || open == std::string::npos ||
        dot < open || dot > close)
        return {};
    return path.substr(0, dot) + "]" + path.substr(dot + 1, close - dot - 1);
}

bool delete_step(DeleteJob& job) {
    if (job.outcome != DeleteJob::RUNNING) return true;
    if (job.abort_requested) {
        report_warning("Deletion(s) aborted");
        return done(job);
    }
    // With d holding files a and b, a recursive job takes six calls: list d, delete a, delete b,
    // step back up, remove d, finish.
    if (job.levels[job.level].empty()) {
        if (job.level == 0) return done(job);
        --job.level;
        job.emptied = true;
        return false;
    }
    const PaneRecord& p = pane(job.pane);
    std::string name = job.levels[job.level].front();
    Links links;
    for (int i = 0; i <= job.level; ++i)
        links.push_back(job.levels[i].front());
    std::string rel = links_to_path(p.system, links);
    std::string full = merge_paths(p.system, p.current_dir, rel);
    bool emptied = job.emptied;
    // Cleared before any return below, so the mark cannot pass to the next entry.
    job.emptied = false;
    if (!safe_entry_name(name)) {
        report_warning("Unable to delete " + rel);
        job.levels[job.level].pop_front();
        return false;
    }
    if (job.recursive && !emptied) {
        std::string parent =
            job.level == 0
                ? p.current_dir
                : merge_paths(p.system, p.current_dir,
                              links_to_path(p.system, links, static_cast<size_t>(job.level)));
        int kind = walk_entry_kind(job.pane, job.listings[job.level], parent, full, name);
        if (kind == R_LOST) return lost(job);
        if (kind == WALK_DIRECTORY) {
            StringArray names;
            int r = p.host_kind == HOST_REMOTE ? remote_short_list(job.pane, full, &names, false)
                                               : local_short_list(full, &names, false);
            if (r == R_LOST) return lost(job);
            if (r != 0) {
                report_warning("Unable to get directory list");
                return done(job);
            }
            // The level arrays have MAX_LEVELS slots, so the last usable index is MAX_LEVELS - 1.
            if (job.level + 1 >= MAX_LEVELS) {
                report_warning("Deletion recurses too deeply - aborted.");
                return done(job);
            }
            ++job.level;
            job.levels[job.level].assign(names.begin(), names.end());
            // A sibling directory may have used this level before, and its listing must not answer
            // for the new one.
            job.listings[job.level] = WalkListing{};
            return false;
        }
    }
    if (auto& f = engine_hooks().mp_monitor_set_path) f(rel);
    int r = p.host_kind == HOST_REMOTE ? delete_remote(job, full, emptied)
                                       : delete_local_entry(job.pane, full);
    // R_LOST is negative too, so it has to be tested before the general failure.
    if (r == R_LOST) return lost(job);
    if (r < 0)
        report_warning("Unable to delete " + rel);
    else if (diagnostics_level() >= DIAG_NORMAL)
        append_to_log("*** Successfully deleted:  " + rel + "\n");
    job.levels[job.level].pop_front();
    return false;
}

} // namespace tarvo
