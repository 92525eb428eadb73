// Read lists: the numbers and ranges of read articles in a .newsrc line,
// counting unread articles and marking articles in a group's line.
#pragma once

#include "common.h"

#include <string>
#include <vector>

namespace vonk {

struct ReadItem {
    art_num lo, hi; // a single number has lo == hi
    bool range;     // written as a range
};
// The items of a read list; text that is not a number or range is skipped.
std::vector<ReadItem> parse_readlist(const char* list);
// " " followed by the items, comma-separated
std::string format_readlist(const std::vector<ReadItem>& items);

// How the .newsrc lines' counts are made.  A fresh one reports what it
// finds.
struct NewsrcLineState {
    bool sg_quiet_toread = false; // a scan counts: a reset or bogus group is not reported
};
NewsrcLineState& newsrc_line_state();

void set_toread(int r);
void checkexpired(int r, art_num first);
void catch_up(int r, int keep);
int addartnum(art_num n, const char* group);
void subartnum(art_num n, const char* group);
std::string prange(art_num a, art_num b);

// the list checkexpired makes of `list` for `first` (the text after the separator)
std::string expired_list(const char* list, art_num first);

} // namespace vonk
