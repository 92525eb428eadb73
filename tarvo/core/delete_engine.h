// The delete engine: a pane's selection removed one entry per call,
// recursing into directories when asked.
#pragma once
#include "copy_engine.h"
#include "listings.h"

#include <deque>
#include <string>

namespace tarvo {

struct DeleteJob {
    int pane = 0;
    bool recursive = false;
    int level = 0;
    std::deque<std::string> levels[MAX_LEVELS];
    WalkListing listings[MAX_LEVELS]; // what each level's directory holds
    bool emptied = false;             // the first entry of this level is a directory now empty
    bool abort_requested = false;
    enum Outcome { RUNNING, DONE, LOST } outcome = RUNNING;
};

// One call of the work procedure: false while the job goes on.
bool delete_step(DeleteJob& job);
// The form of a VMS_3_0 directory path that names it inside its parent
// ("[A.B]" -> "[A]B"); empty when it has none.
std::string vms_parent_form(const std::string& path);

} // namespace tarvo
