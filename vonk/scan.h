// The scan engine shared by article, group, help and virtual scan: scan
// contexts (one per list level) and the ordering of a level's entries.
#pragma once

#include <vector>

namespace vonk {

enum scan_type { S_FREE = 0, S_ART = 1, S_GROUP = 2, S_HELP = 3, S_VIRT = 4 };

struct page_ent_rec {
    int entnum = 0;
    short lines = 0;
    short start_line = 0;
    char pageflags = 0;
};

struct scan_context_rec {
    int type = S_FREE;
    std::vector<int> ent_sort;  // entry numbers in display order
    int ent_sort_max = -1;      // last used slot
    int ent_sorted_max = -1;    // last sorted slot
    std::vector<int> ent_index; // position of each entry in ent_sort, -1: none
    int ent_index_max = -1;     // slots of ent_index, -1: none
    int page_size = 256;
    std::vector<page_ent_rec> page_ents;
    int top_ent = -1;
    int bot_ent = -1;
    bool refill = true, ref_all = true, ref_top = true, ref_bot = true;
    short ref_status = -1, ref_desc = -1;
    short top_lines = 0, bot_lines = 0, status_cols = 0, cursor_cols = 0, desc_cols = 0;
    short ptr_page_line = 0;
    int flags = 0;
};

// What the engine asks of each mode; a mode fills its slot when it starts.
struct scan_mode_ops {
    bool (*eligible)(int ent) = nullptr;
    int (*compare)(int a, int b) = nullptr; // null: by entry number
    int (*ent_lines)(int ent) = nullptr;    // null: one line
    // Called when no page can be filled; true when the mode changed
    // something (zoom off, a level left) and filling should start again.
    bool (*fill_failed)() = nullptr;
};
extern scan_mode_ops s_mode_ops[5];

extern std::vector<scan_context_rec> s_contexts;
extern int s_num_contexts;
extern int s_cur_context;
// The live copy of the current context.
extern scan_context_rec s_cur;
extern bool s_order_changed;

int s_new_context(int type);
void s_change_context(int n);
void s_save_context();
void s_delete_context(int n);

void s_order_add(int ent);
void s_sort();
void s_order_clean();
int s_first();
int s_last();
int s_next(int ent);
int s_prev(int ent);
bool s_eligible(int ent);
int s_next_elig(int ent);
int s_prev_elig(int ent);

// Pages: the eligible entries that fit between the top and bottom areas.
extern int scr_height;
int s_ent_lines(int ent);
bool s_fillpage_forward(int ent);
bool s_fillpage_backward(int ent);
bool s_refillpage();
int s_fillpage();
void s_go_next_page();
void s_go_prev_page();
const char* s_place_word();

} // namespace vonk
