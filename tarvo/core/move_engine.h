// The move engine: a pane's selection renamed into another directory of the
// same host, one entry per call.
#pragma once
#include <deque>
#include <string>

namespace tarvo {

struct MoveJob {
    int pane = 0;
    std::string destination;
    std::deque<std::string> entries;
    bool abort_requested = false;
    enum Outcome { RUNNING, DONE, ABORTED, LOST } outcome = RUNNING;
};

// One call of the work procedure: false while the job goes on.
bool move_step(MoveJob& job);

} // namespace tarvo
