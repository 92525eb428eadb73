// The frame of the reader: start-up, the newsgroup prompt that walks the
// subscribed groups, the lock file and the orderly end.
#pragma once

#include <string>

namespace vonk {

// The reader's frame: the .newsrc row under consideration, the prompts'
// default commands, how the group is read, two start-up settings, the lock
// and this process. A fresh one is the reader before start-up.
struct TopState {
    int ng = 0;                      // the row under consideration; nextrcline = end of the list
    std::string dfltcmd;             // the commands the prompt offers, the first run by space
    bool ThreadedGroup = false;      // the group is read threaded
    bool write_less = false;         // WRITE_LESS: the .newsrc is written less often
    bool sc_have_newsclip = false;   // an outside scoring filter is set up
    long our_pid = 0;                // this process's number, for the lock file
    std::string group_default;       // GROUPDEFAULT: the prompt's default command
    bool have_group_default = false; // group_default holds one
    bool auto_started = false;       // STARTCMD has been run, at the first prompt
    int lock_fd = -1;                // the lock file, held open
    std::string private_dir;         // the spool directory this run made
};
TopState& top_state();

void set_ngname(const char* name);
bool initialize(int argc, char** argv);
void lock_check();
void newsnews_check();
void runback_init();
void ruv_init();
int ruv_main(int argc, char** argv);

} // namespace vonk
