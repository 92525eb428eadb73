// The .newsrc: its rows in parallel arrays, reading and safe rewriting, the
// start-up backup, and finding, adding, moving and listing groups.
#pragma once

#include "common.h"
#include "hash.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vonk {

struct CommandLine;

enum { TR_READ = 0, TR_UNSUB = -1, TR_BOGUS = -2, TR_JUNK = -3 };

// The .newsrc's rows, one per group, and its files. A fresh one has no rows
// (rc_reset frees the name index and makes one).
struct NewsrcState {
    // row texts hold the name, a NUL, then the read list (from rcnums on)
    std::vector<std::string> rcline;
    std::vector<char> rcchar;       // each row's mark: ':' subscribed, '!' not ...
    std::vector<int> rcnums;        // where each row's read list starts
    std::vector<long> toread;       // each group's unread count, or a TR_ value
    std::vector<long> softptr;      // each group's last place in the active list
    std::vector<art_num> ngmax;     // each group's last article seen
    std::vector<art_num> abs1st;    // each group's first article seen
    int nextrcline = 0;             // the rows in use
    int maxrcline = 0;              // the rows the arrays hold
    std::string rcname;             // the .newsrc's path
    std::string rctname;            // the new copy written beside it
    std::string rcbname;            // the backup of the one read
    std::string softname;           // the file of the active list's places
    bool writesoft = false;         // the places changed and are written at the end
    bool sg_changed_newsrc = false; // group scan changed the rows
    bool paranoid =
        false;           // a bogus or reset group was found: the rows are cleaned up after reading
    long softtries = 0;  // places looked up in the active list
    long softmisses = 0; // of them, places that had moved
    int starthere = 0;   // the first row with unread articles, where the group loop starts
    int current_ng = 0;  // the row of the group being read
    char addnewbydefault = 0;     // the mark new groups get without asking, 0: ask
    HASHTABLE* rc_hash = nullptr; // group name to row
    // the hash holds row numbers: a move renumbers the rows between its ends
    // (looking entries up by name would compare them with rows mid-move)
    int move_from = 0;
    int move_to = 0;
    FILE* rcfp = nullptr; // the .newsrc while it is read
};
NewsrcState& newsrc_state();

bool rcstuff_init();
void parse_rcline(int r);
// stores one .newsrc line (without its newline) as a new row; the row, or
// -1 for a verbatim line
int rc_store_line(const char* text, size_t len);
void newsrc_check();
void write_rc();
void checkpoint_rc();
void get_old_rc();
void abandon_ng(int r);
// The prompts about a group (subscribe, resubscribe, where to put it, the
// bogus groups) are typed into the command line they are given.
bool get_ng(CommandLine& line, const char* what, int flags);
int add_newsgroup(const char* name, char c);
int relocate_newsgroup(CommandLine& line, int r, int t);
void list_newsgroups();
void cleanup_rc(CommandLine& line);
int find_ng(const char* name);
void sethash(int r);
void grow_rc_arrays(int n);

inline const char* rc_name(int r) {
    return newsrc_state().rcline[r].c_str();
}
inline const char* rc_list(int r) {
    return newsrc_state().rcline[r].c_str() + newsrc_state().rcnums[r];
}
// replaces the read list of a group row
void set_rc_list(int r, const std::string& list);

// A group name that may be shown, added and used in a path: no '/', no
// control character, no empty, "." or ".." component.
bool safe_ngname(const char* name);

// no rows and no files: a fresh NewsrcState, its name index freed (for a
// fresh start and the tests)
void rc_reset();

} // namespace vonk
