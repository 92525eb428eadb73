// The last-run file ".ruvlast": last group, start time and new-group check.
#pragma once

#include <string>

namespace vonk {

// What ".ruvlast" holds.  A fresh one is no file read.
struct LastRunState {
    std::string lastname;   // the file's expanded path
    std::string lastngname; // the group the last run was in
    long lasttime = 0;      // when the last run started
    long lastactsiz = 0;    // the active list's size then
    long lastnewtime = 0;   // when new groups were last looked for
    long lastnewsize = 0;   // the active list's size then
};
LastRunState& last_run_state();

void last_init(char* scratch);
void writelast();

} // namespace vonk
