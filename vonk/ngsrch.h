// Searching the .newsrc rows by a group pattern, and close matches for a
// mistyped group name by edit distance.
#pragma once

#include "search.h"

#include <string>
#include <vector>

namespace vonk {

struct CommandLine;

enum { NGS_ABORT = 0, NGS_FOUND = 1, NGS_INTR = 2, NGS_NOTFOUND = 3, NGS_ERROR = 4 };

// The group search and its near misses.  A fresh one is no search made,
// every edit costing one.
struct GroupSearchState {
    COMPEX ngcompex;                 // the last group search's pattern
    bool ng_doread = false;          // a group with nothing unread is found too ('r')
    int insert_cost = 1;             // near misses: what a letter too many costs
    int delete_cost = 1;             // ... a letter missing
    int change_cost = 1;             // ... a letter changed
    int swap_cost = 1;               // ... two letters swapped
    int best_match = 0;              // the nearest miss's distance so far
    std::vector<std::string> ngptrs; // the groups that near
    int nglen = 0;                   // the length of the name looked for
};
GroupSearchState& group_search_state();

// A search for a group by the pattern in patbuf, finished on `line` when it
// is typed there and get_cmd.
int ng_search(CommandLine& line, char* patbuf, bool get_cmd);
bool ng_wanted();
// group wildcards into the reader's patterns; an error text or null
const char* ng_comp(COMPEX* c, const char* pattern, bool regex, bool fold);
void ngsrch_init();
// a group named like the one asked for, chosen on `line` among several
bool find_close_match(CommandLine& line);
bool get_near_miss(CommandLine& line);
int edit_distn(const char* a, int la, const char* b, int lb);

} // namespace vonk
