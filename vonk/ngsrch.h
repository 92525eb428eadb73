// Searching the .newsrc rows by a group pattern, and close matches for a
// mistyped group name by edit distance.
#pragma once

#include "search.h"

namespace vonk {

enum { NGS_ABORT = 0, NGS_FOUND = 1, NGS_INTR = 2, NGS_NOTFOUND = 3, NGS_ERROR = 4 };

extern COMPEX ngcompex;
extern bool ng_doread;
extern int insert_cost, delete_cost, change_cost, swap_cost;

int ng_search(char* patbuf, bool get_cmd);
bool ng_wanted();
// group wildcards into the reader's patterns; an error text or null
const char* ng_comp(COMPEX* c, const char* pattern, bool regex, bool fold);
void ngsrch_init();
bool find_close_match();
bool get_near_miss();
int edit_distn(const char* a, int la, const char* b, int lb);

} // namespace vonk
