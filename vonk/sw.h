// One-letter switches: the switch sources in their order, the switch-list
// syntax, every switch with its global, the settings display and the
// save-directory check.
#pragma once

#include <string>

namespace vonk {

extern bool checkflag, use_threads, thread_always, auto_arrow_macros, breadth_first;
extern bool bkgnd_spinner, erase_screen, novice_delays, fuzzyGet, append_unsub;
extern bool dont_filter_control, kill_thru_kludge, keep_the_group_static, muck_up_clear;
extern bool can_home_clear, mbox_always, norm_always, quickstart, findlast, suppress_cn;
extern bool verbose, typeahead, unbroken_subjects, unsafe_rc_saves, verify;
extern int docheckwhen, gline, join_subject_len, marking, marking_areas, olden_days;
extern char auto_select_postings;
extern std::string charsets, indstr, cwd, select_order;
extern int countdown, scanon, max_tree_lines, select_on;
extern char end_select, page_select;
extern long actFetchTime;
extern int try_ov, try_mt;
extern bool sw_in_startup; // the start-up sources are being read

void sw_init(int argc, char** argv, char** buffer);
void sw_file(char** buffer, bool complain);
void sw_list(const char* text);
void decode_switch(const char* word);
void pr_switches();
void cwd_check();
void jup_version();

} // namespace vonk
