// The loop of one open newsgroup: entering it, walking its articles
// through the pager, the article-level prompt and leaving with the marks.
#pragma once

#include "common.h"
#include "ruv.h"
#include "term.h"

namespace vonk {

// The newsgroup loop's state. A fresh one is the loop before its first group.
struct GroupLoopState {
    const char* prompt = "%s%sWhat next? [%s]"; // printf format with three %s slots
    std::string mailcall;   // the notice of new mail shown in the prompt, "" = none
    int exit_code = 0;      // the loop's result for its caller
    art_num curr_art = 0;   // the article shown
    art_num recent_art = 0; // the one shown before it (for '-')
    bool forcegrow = false; // look for new articles before the next step
    // The article scan and the virtual-group scan set these while they drive
    // the group; the article level reads them for its return rules.
    bool sa_in = false;          // article scan is the way of reading
    bool sa_go = false;          // the article level enters article scan at its next chance
    bool sa_go_explicit = false; // entered by a command: show the list
    bool sa_follow = false; // reading goes on to the next article, not back to the scan (SAMODE)
    bool sa_do_selthreads = false; // ; entered the scan to read the selected threads
    bool sv_reading = false;       // an article is being read from virtual scan
    bool sv_follow = false;     // reading goes on to the next article, not back to the virtual scan
    bool s_follow_temp = false; // the user moved explicitly while reading
};
GroupLoopState& group_loop();

enum ArtResult : int {
    as_step = 0,
    as_read_key = 1,
    as_prompt = 2,
    as_leave = 3,
    as_to_scan = 4,
    as_leave_quick = 5,
    as_leave_next = 6,
};

int do_newsgroup(const char* start_cmds);
void mark_as_read();
void setdfltcmd();
void setmail(bool force);
// the mail-call text expanded: what the prompts show before themselves
std::string mail_notice();
// the article-level prompt as the loop prints it
void show_prompt();
// the catch-up and memorize questions, answered on `line`
char ask_catchup(CommandLine& line);
char ask_memorize(CommandLine& line, char kind);
// the article-level command that begins `line` (an ArtResult)
int art_switch(CommandLine& line);

} // namespace vonk
