// The copy engine: Copy, Rcopy and View of a pane's selection, one bounded
// step per call, through the transfer method of the two host kinds.
#pragma once
#include "listings.h"
#include "pane.h"
#include "transfer.h"

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace tarvo {

constexpr int MAX_LEVELS = 20;

struct CopyJob {
    int operation = OP_COPY;
    int mode = MODE_BINARY;
    int src = 0, dst = 1;
    int src_kind = HOST_LOCAL, dst_kind = HOST_LOCAL;
    int src_system = 0, src_server = 0, dst_system = 0;
    std::string src_base, dst_base;
    std::deque<std::string> levels[MAX_LEVELS];
    WalkListing listings[MAX_LEVELS]; // what each source level's directory holds
    int level = 0;
    bool in_progress = false;
    int retries = 0;
    bool abort_requested = false;
    std::chrono::steady_clock::time_point started;
    // Set when the job ends: why, and which connections were lost.
    enum Outcome { RUNNING, FINISHED, ABORTED, LOST } outcome = RUNNING;
    bool src_lost = false, dst_lost = false;
    // The local file of a View, once fetched (empty otherwise).
    std::string view_path;
};

// A job over `entries` of pane `src` into the current directory of `dst`,
// as the pane records stand now (a View sets its own destination).
CopyJob make_copy_job(int operation, int mode, int src, int dst,
                      const std::vector<std::string>& entries);
// One call of the work procedure: false while the job goes on.
bool copy_step(CopyJob& job);
// The name of a new private directory for View, or empty.
std::string make_temp_dir_name();
// Removes a fetched View file and its directory.
void remove_view_file(const std::string& path);

} // namespace tarvo
