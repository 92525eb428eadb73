// The loop of one open newsgroup: entering it, walking its articles
// through the pager, the article-level prompt and leaving with the marks.
#pragma once

#include "common.h"
#include "ruv.h"

namespace vonk {

extern const char* prompt; // printf format with three %s slots
extern std::string mailcall;
extern int exit_code;
extern art_num curr_art, recent_art;
extern bool forcegrow;

// The article scan and the virtual-group scan set these while they drive
// the group; the article level reads them for its return rules.
extern bool sa_in, sa_go, sa_go_explicit, sa_follow, sa_do_selthreads;
extern bool sv_reading, sv_follow, s_follow_temp;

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
char ask_catchup();
char ask_memorize(char kind);
// the article-level command in buf (an ArtResult)
int art_switch();

} // namespace vonk
