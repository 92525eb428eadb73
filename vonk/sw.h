// One-letter switches: the switch sources in their order, the switch-list
// syntax, every switch with its global, the settings display and the
// save-directory check.
#pragma once

#include <string>

namespace vonk {

// The switches: set only by decode_switch (command line, environment and the
// & command), read throughout the reader. A fresh object holds the defaults.
struct Switches {
    bool checkflag = false;             // -c: only check for news, read nothing
    bool use_threads = true;            // -x: the thread selector and trees
    bool thread_always = false;         // -a: thread every group, selector or not
    bool auto_arrow_macros = true;      // -A: the arrow keys' macros are made
    bool breadth_first = false;         // -b: the thread tree is read across
    bool bkgnd_spinner = false;         // -B: a spinner while working behind
    bool erase_screen = false;          // -e: each page starts on a clear screen
    bool novice_delays = true;          // not -f: the pauses for new users
    bool fuzzyGet = false;              // -G: a group name that does not fit is searched for
    bool append_unsub = false;          // -I: unsubscribed groups kept at the .newsrc's end
    bool dont_filter_control = false;   // -j: control characters shown as they are
    bool kill_thru_kludge = true;       // -k: KILL files search THRU lines
    bool keep_the_group_static = false; // -K: the group's list not refreshed
    bool muck_up_clear = false;         // -l: the screen cleared by scrolling
    bool can_home_clear = false;        // -L: a clear by homing and erasing
    bool mbox_always = false;           // -M: saves go in mailbox form
    bool norm_always = false;           // -N: saves go in plain form
    bool quickstart = false;            // -q: no new-group check at start-up
    bool findlast = false;              // -r: start in the group last read
    bool suppress_cn = false;           // -s with no number: no count of new articles
    bool verbose = true;                // not -t: the long forms of messages
    bool typeahead = false;             // -T: keys typed ahead are kept
    bool unbroken_subjects = false;     // -u: subjects never broken on a line
    bool unsafe_rc_saves = false;       // -U: the .newsrc written in place
    bool verify = false;                // -v: each command's keys echoed
    int docheckwhen = 20;               // -C: articles read between .newsrc checkpoints
    int gline = 0;                      // -g: the line a search's match is shown on
    int join_subject_len = 0;           // -J: subjects joined when this many bytes agree
    int marking = 0;                    // -m: 0 none, 1 standout, 2 underline for found text
    int marking_areas = 0;              // -m=N: which areas the marking covers
    int olden_days = 0;                 // -o: the old ways, and which
    char auto_select_postings = 0;      // -p: what follows one's own postings (+ . p), 0 none
    std::string charsets = "patm";      // -Q: the character sets offered
    std::string indstr = ">";           // -F: the prefix of quoted lines
    std::string cwd;                    // -d: the save directory
    std::string select_order = "lms";   // -x: the selector's order of sorts
    int countdown = 5;                  // -s: how many groups' counts start-up shows
    int scanon = 0;                     // -S: subject scan from this many unread on, 0 never
    int max_tree_lines = 6;             // -x: the tree's lines, at most 11
    int select_on = 0;                  // -X: the selector from this many unread on
    char end_select = 'Z';              // -X: the key that ends the selector
    char page_select = '>';             // -X: the key that pages the selector
    long actFetchTime = 300;            // -z: seconds between fetches of the active list
    int try_ov = 1;                     // -Z: overview data, 1 yes, 0 not yet known, -1 failed
    int try_mt = 1;                     // -Z: thread files, as try_ov
    bool sw_in_startup = false;         // the start-up sources are being read
};
Switches& switches();

void sw_init(int argc, char** argv, char** buffer);
void sw_file(char** buffer, bool complain);
void sw_list(const char* text);
void decode_switch(const char* word);
void pr_switches();
void cwd_check();
void jup_version();

} // namespace vonk
