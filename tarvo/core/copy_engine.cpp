// The copy engine (see copy_engine.h).
#include "copy_engine.h"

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

#include <cerrno>
#include <cstdlib>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo {

// Walks a selection, and for Rcopy the trees below it, as a state machine that copy_step() moves
// on by one step per call. Each level of the job keeps a queue, and the front names of the outer
// and current levels form the path being worked on. start_entry() fills the shared TransferContext
// before it calls the method's start(); step_entry() then drives step() or abort() until the entry
// is dropped or the job ends. The hooks object, built on the first call here, lets a monitor
// follow the progress.
EngineHooks& engine_hooks() {
    static EngineHooks h;
    return h;
}

namespace {

// Hooks are optional, and calling an empty std::function throws, so an unset one is skipped.
void call(const std::function<void()>& f) {
    if (f) f();
}

bool lost_result(int r) {
    return r == R_LOST || r == R_DEST_LOST || r == R_BOTH_LOST;
}

// Returns true, as end_finished() does, so a caller can pass it straight up as copy_step()'s "job
// ended".
bool end_lost(CopyJob& job, int r) {
    job.src_lost = r == R_LOST || r == R_BOTH_LOST;
    job.dst_lost = r == R_DEST_LOST || r == R_BOTH_LOST;
    job.outcome = CopyJob::LOST;
    return true;
}

bool end_finished(CopyJob& job) {
    job.outcome = job.abort_requested ? CopyJob::ABORTED : CopyJob::FINISHED;
    return true;
}

// Clearing the retry count gives the next entry its full allowance. A retry must not come through
// here, as the entry would leave the queue.
void drop_entry(CopyJob& job) {
    job.in_progress = false;
    job.retries = 0;
    job.levels[job.level].pop_front();
}

// The path of the first entries of levels 0 to `through`, '/' between.
std::string relative_path(const CopyJob& job, int through) {
    std::string rel;
    for (int i = 0; i <= through; ++i) {
        std::string part = job.levels[i].front();
        if (job.src_system == SYS_VMS) {
            // Cuts the name from the first ".dir" on, so "sub.dir;1" becomes the plain path part
            // "sub".
            size_t d = part.find(".dir");
            if (d != std::string::npos) part.resize(d);
        }
        if (i) rel += '/';
        rel += part;
    }
    return rel;
}

std::string relative_path(const CopyJob& job) {
    return relative_path(job, job.level);
}

// Rcopy of one directory entry: made on the destination, listed, entered.
// True when the job ended.
bool enter_directory(CopyJob& job, const std::string& rel) {
    std::string drel = rel_dir_path_to_system(job.dst_system, rel);
    std::string dfull = merge_paths(job.dst_system, job.dst_base, drel);
    if (job.dst_kind == HOST_REMOTE) {
        int r = make_remote_dir(job.dst, dfull);
        // A lost connection is reported as R_LOST, but here it is the destination's, so it is
        // turned into R_DEST_LOST for end_lost() to set the right flag.
        if (r == R_LOST) return end_lost(job, R_DEST_LOST);
        // Ends the whole job, unlike a failed file, which is dropped so that the rest goes on.
        if (r < 0) {
            report_warning("Unable to make directory " + dfull);
            return end_finished(job);
        }
    } else if (make_local_dir(job.dst, dfull, 0777) < 0) {
        report_warning("Unable to make directory");
        return end_finished(job);
    }
    if (diagnostics_level() >= DIAG_NORMAL)
        append_to_log("*** Successfully created directory: " + drel + "\n");
    std::string sfull =
        merge_paths(job.src_system, job.src_base, rel_dir_path_to_system(job.src_system, rel));
    StringArray names;
    int r = job.src_kind == HOST_REMOTE ? remote_short_list(job.src, sfull, &names, false)
                                        : local_short_list(sfull, &names, false);
    if (r == R_LOST) return end_lost(job, R_LOST);
    if (r != 0) {
        report_warning("Unable to get source directory list");
        return end_finished(job);
    }
    // The valid levels are 0 to 19, so a directory met at level 19 has to stop here, before
    // ++job.level leads past the arrays.
    if (job.level + 1 >= MAX_LEVELS) {
        report_warning("File transfer recurses too deeply - aborted.");
        return end_finished(job);
    }
    // The directory's name stays at the front of the outer queue while its contents are copied,
    // because relative_path() needs it. copy_step() removes it on the way back up.
    ++job.level;
    job.levels[job.level].assign(names.begin(), names.end());
    // Clears what a directory visited earlier at this depth may have left.
    job.listings[job.level] = WalkListing{};
    return false;
}

// The kind of the entry at `full` in the source tree, or R_LOST.
int source_entry_kind(CopyJob& job, const std::string& full, const std::string& name) {
    // The parent is built from the levels above the entry: for a/b/c at level 2 it is a/b under
    // src_base, and at level 0 src_base itself.
    std::string parent =
        job.level == 0 ? job.src_base
                       : merge_paths(job.src_system, job.src_base,
                                     rel_dir_path_to_system(job.src_system,
                                                            relative_path(job, job.level - 1)));
    return walk_entry_kind(job.src, job.listings[job.level], parent, full, name);
}

// Removes what a View left in its private directory, and nothing else.
void remove_view_leftovers(const CopyJob& job) {
    const std::string& target = transfer_context().target;
    // The added '/' keeps a directory that merely begins with the same characters from matching.
    if (job.operation == OP_VIEW && target.starts_with(job.dst_base + "/"))
        remove_view_file(target);
}

void fail_start(CopyJob& job, const std::string& name) {
    report_warning("Unable to initialize transfer of " + name);
    remove_view_leftovers(job);
    drop_entry(job);
}

bool start_entry(CopyJob& job) {
    const std::string rel = relative_path(job);
    std::string name = job.levels[job.level].front();
    TransferContext& t = transfer_context();
    // Cleared before the first possible fail_start(), which would otherwise see the target of the
    // previous entry and could remove a View file already fetched.
    t = TransferContext{};
    if (!safe_entry_name(name)) {
        fail_start(job, name);
        return false;
    }
    if (job.operation == OP_RCOPY) {
        std::string full =
            merge_paths(job.src_system, job.src_base, rel_dir_path_to_system(job.src_system, rel));
        int kind = source_entry_kind(job, full, name);
        if (kind == R_LOST) return end_lost(job, R_LOST);
        if (kind == WALK_DIRECTORY) return enter_directory(job, rel);
        // A link would copy what lies outside the tree, or the tree again.
        if (kind == WALK_LINK) {
            report_warning("Skipped symbolic link " + rel);
            drop_entry(job);
            return false;
        }
    }
    std::string srel = rel_file_path_to_system(job.src_system, rel);
    std::string drel = rel_file_path_to_system(job.dst_system, rel);
    t = TransferContext{};
    t.operation = job.operation;
    t.mode = job.mode;
    t.src = job.src;
    t.dst = job.dst;
    t.src_system = job.src_system;
    t.dst_system = job.dst_system;
    t.entry_name = name;
    t.src_path = merge_paths(job.src_system, job.src_base, srel);
    t.dst_path = merge_paths(job.dst_system, job.dst_base, drel);
    // A View drops the version number whatever the preference says: "A.TXT;3" is stored as
    // "A.TXT".
    if (job.src_system == SYS_VMS &&
        (job.operation == OP_VIEW || !pref_int(PREF_Preserve_Vms_Ver_Nums))) {
        size_t semi = t.dst_path.rfind(';');
        if (semi != std::string::npos) t.dst_path.resize(semi);
    }
    if (auto& f = engine_hooks().monitor_begin_file) f(rel);
    // start() takes no arguments, so the context has to be complete by now.
    int r = transfer_method(job.src_kind, job.dst_kind).start();
    if (r == 0) {
        call(engine_hooks().monitor_started);
        job.started = std::chrono::steady_clock::now();
        // Sends the following calls to step_entry(). A failed start leaves this false and drops
        // the entry without a retry.
        job.in_progress = true;
        return false;
    }
    if (lost_result(r)) return end_lost(job, r);
    fail_start(job, name);
    return false;
}

bool step_entry(CopyJob& job) {
    const auto& method = transfer_method(job.src_kind, job.dst_kind);
    TransferContext& t = transfer_context();
    // A running transfer is ended by its own method. A connection lost while doing so takes
    // precedence over ABORTED.
    if (job.abort_requested) {
        int r = method.abort();
        if (lost_result(r)) return end_lost(job, r);
        job.outcome = CopyJob::ABORTED;
        return true;
    }
    // 1 means there is more to do and 0 that the file is complete; the negative codes are sorted
    // out below.
    int r = method.step();
    if (r == 1) {
        call(engine_hooks().monitor_progress);
        return false;
    }
    if (r == 0) {
        call(engine_hooks().monitor_progress);
        if (diagnostics_level() >= DIAG_NORMAL) {
            append_to_log("*** Successfully transferred file:  " +
                          rel_file_path_to_system(job.src_system, relative_path(job)) + "\n");
            std::chrono::duration<double> d = std::chrono::steady_clock::now() - job.started;
            report_transfer_rate(d.count(), t.size);
        }
        // Saved now because the next start_entry() clears the context.
        if (job.operation == OP_VIEW) job.view_path = t.target;
        drop_entry(job);
        return false;
    }
    if (r == R_RETRY) {
        // With a limit of 3, the counts 0, 1 and 2 each allow another try, so an entry is started
        // at most four times before it counts as failed.
        if (job.retries < pref_int(PREF_Max_Ftp_Retries)) {
            ++job.retries;
            // The entry stays at the front of its queue, so the next copy_step() starts it afresh.
            job.in_progress = false;
            append_to_log("*** Transfer of " + t.entry_name + " failed.  Will retry.\n");
            return false;
        }
        r = R_FAIL;
    }
    if (r == R_FAIL) {
        report_warning("Unable to complete transfer of " + t.entry_name);
        remove_view_leftovers(job);
        drop_entry(job);
        return false;
    }
    if (lost_result(r)) return end_lost(job, r);
    // Any other code, such as R_TIMEOUT, ends the job and not just this entry.
    return end_finished(job);
}

} // namespace

CopyJob make_copy_job(int operation, int mode, int src, int dst,
                      const std::vector<std::string>& entries) {
    CopyJob job;
    job.operation = operation;
    job.mode = mode;
    job.src = src;
    job.dst = dst;
    // The fields are copied into the job, so a pane that changes directory later does not redirect
    // a running copy.
    const PaneRecord &s = pane(src), &d = pane(dst);
    job.src_kind = s.host_kind;
    job.src_system = s.system;
    job.src_server = s.server;
    job.src_base = s.current_dir;
    job.dst_kind = d.host_kind;
    job.dst_system = d.system;
    job.dst_base = d.current_dir;
    job.levels[0].assign(entries.begin(), entries.end());
    return job;
}

bool copy_step(CopyJob& job) {
    if (job.outcome != CopyJob::RUNNING) return true;
    // Comes before the abort test below, so that an abort during a transfer reaches the method's
    // abort().
    if (job.in_progress) return step_entry(job);
    if (job.levels[job.level].empty()) {
        if (job.level == 0) return end_finished(job);
        // This level is used up: go back to the outer one and drop the directory just completed,
        // whose name was kept at its front.
        --job.level;
        job.levels[job.level].pop_front();
        return false;
    }
    if (job.abort_requested) return end_finished(job);
    return start_entry(job);
}

// Only picks a name and creates nothing. The result is empty if the base directory cannot be
// examined or ten tries find no free name.
std::string make_temp_dir_name() {
    const char* env = std::getenv("TMPDIR");
    std::string base = env ? env : "/tmp";
    struct stat st;
    if (::stat(base.c_str(), &st) != 0) return {};
    std::random_device rd;
    for (int i = 0; i < 10; ++i) {
        char pid[8];
        // Four digits at most, so process 12345 gives "2345" and the buffer is large enough.
        std::snprintf(pid, sizeof pid, "%04d", static_cast<int>(::getpid() % 10000));
        std::string name = base;
        if (!name.ends_with('/')) name += '/';
        name += "tarvo";
        name += pid;
        for (int k = 0; k < 4; ++k)
            name += static_cast<char>('A' + static_cast<int>(rd() & 0xff) % 26);
        // lstat() does not follow links, so a dangling link counts as taken. Only ENOENT proves a
        // name free; other errors lead to another try.
        if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) return name;
    }
    return {};
}

void remove_view_file(const std::string& path) {
    if (path.empty()) return;
    ::unlink(path.c_str());
    size_t slash = path.rfind('/');
    // rmdir() removes only an empty directory, so one that holds anything else stays. A path
    // without a slash, or directly under the root, has no directory to remove.
    if (slash != std::string::npos && slash > 0) ::rmdir(path.substr(0, slash).c_str());
}

} // namespace tarvo
