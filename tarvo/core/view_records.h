// The temporary directories of the files being viewed, one record per
// viewer, and the children that show them.  A viewer's directory goes when
// its viewer is done: the built-in one when its window closes, an external
// one at the first clean-up after its process has ended.
#pragma once
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvo {

struct ViewRecord {
    std::string directory;
    int id = 0; // the external viewer's process id, or -1, -2, ... built in
    bool cleanup = false;
};

// A record for the directory, at the front; its id is set once known.
ViewRecord& add_view_record(const std::string& directory);
const std::vector<ViewRecord>& view_records();
// The next id of the built-in viewer (-1, -2, ...).
int next_builtin_id();
bool has_view_record(int id);
// Removes the record's directory (every entry, then the directory).
void remove_view_dir(int id);
void remove_all_view_dirs();

// Notes a finished child; safe inside a signal handler.
void mark_viewer_done(int pid);
// Collects every finished child (waitpid with WNOHANG until none is left)
// and marks its record; the body of the SIGCHLD handler.
void reap_children();
// One tick of the clean-up timer: flags the records of finished children,
// removes their directories; true while an external viewer may still run.
bool clean_up_view_dirs();

// The words of a viewer command for a file: split at blanks, then every
// "<>" inside each word replaced by the path, so a path with blanks stays
// one argument.  None with 50 words or more.
std::optional<std::vector<std::string>> viewer_argv(const std::string& command,
                                                    const std::string& path);
// Starts the program of the first word (searched in PATH) with the words
// as arguments; the child's process id.  A child that cannot execute says
// "\a*** Unable to launch viewer %s: <error>" on standard error and exits.
pid_t launch_viewer(const std::vector<std::string>& argv);

} // namespace tarvo
