// The scan engine shared by article, group, help and virtual scan: scan
// contexts (one per list level) and the ordering of a level's entries.
#pragma once

#include "term.h"

#include <string>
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

// What a scan command asks of the command loop (s_cmdloop), which goes on
// after scan_stay and ends with any other result, returning it.
enum ScanResult : int {
    scan_stay = 0,   // the next command
    scan_ended = -1, // the scan is left: nothing eligible, or its own quit
    // from the commands of every mode: not one of them, the mode's own run
    // it; from group scan: left, the newsgroup level runs sg_fakecmd
    scan_pass = -3,
    scan_quit = -4, // the user quit the reader's scan altogether
};

// What the engine asks of each mode; a mode fills its slot when it starts.
struct scan_mode_ops {
    bool (*eligible)(int ent) = nullptr;
    int (*compare)(int a, int b) = nullptr; // null: by entry number
    int (*ent_lines)(int ent) = nullptr;    // null: one line
    // Called when no page can be filled; true when the mode changed
    // something (zoom off, a level left) and filling should start again.
    bool (*fill_failed)() = nullptr;
    // The mode's own commands (a ScanResult).
    int (*docmd)(CommandLine& line) = nullptr;
    std::string (*get_statchars)(int ent, int line) = nullptr;
    std::string (*get_desc)(int ent, int line, bool for_screen) = nullptr;
    void (*refresh_top)() = nullptr;
    void (*refresh_bot)() = nullptr;
    void (*lookahead)() = nullptr;
    int (*help)() = nullptr; // the mode's help page; null: none
};

// The scan engine's state, one object for every mode; a fresh one has no
// contexts and no mode's operations.
struct ScanState {
    scan_mode_ops s_mode_ops[5];              // each mode's slot, by scan_type
    std::vector<scan_context_rec> s_contexts; // the saved contexts, one per list level
    int s_num_contexts = 0;                   // slots of s_contexts in use
    int s_cur_context = -1;                   // the context s_cur is a copy of, -1: none
    scan_context_rec s_cur;                   // the live copy of the current context
    bool s_order_changed = false;             // the entries' order is to be sorted again
    int scr_height = 24;                      // the lines of the scan screen
    int scr_width = 80;                       // the columns of the scan screen
    int s_mode_vi = 0;       // 0 undecided, 1 plain keys, 2 'j'/'k' move the pointer
    std::string search_text; // the last description search, lower-cased; an empty one repeats it
};
ScanState& scan_state();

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
int s_ent_lines(int ent);
bool s_fillpage_forward(int ent);
bool s_fillpage_backward(int ent);
bool s_refillpage();
int s_fillpage();
void s_go_next_page();
void s_go_prev_page();
const char* s_place_word();
bool s_go_top_ents();
bool s_go_bot_ents();
void s_go_top_page();
void s_go_bot_page();

// --- the command loop and the commands every mode shares
int s_cmdloop();
// The commands of every mode, the key that began `line` run by its
// handler in a table; scan_pass for a key that is not one of them (a
// ScanResult).
int s_docmd(CommandLine& line);
// the rest of `line` read at the bottom after `prompt`: false when cancelled
bool s_finish_cmd(CommandLine& line, const char* prompt);
void s_go_bot();
void s_beep();
// the next or previous eligible entry after or before e whose description
// matches the search text; 0 when none
int s_forward_search(int e);
int s_backward_search(int e);
bool s_match_description(int ent);
void s_search(CommandLine& line);
void s_mouse_button();
void s_do_button(int button, int column, int row);

// --- the screen
bool s_initscreen(); // true when the screen is too small
// the description width of a mode whose status and pointer columns are given
void s_set_geometry(int status_cols);
void s_refresh();
void s_place_ptr();
void s_rub_ptr();
void s_goxy(int column, int row);
void s_refresh_status(int i);
void s_refresh_description(int i);
void s_ref_entry(int i, bool move_first);
void s_ref_status_onpage(int ent);
std::string s_mail_and_place();
// A title or status line cut to the screen width less one column: one as
// wide as the screen wraps, and at the bottom it scrolls the screen.
void s_put_cut(const std::string& text);
std::string s_compress_from(const char* text, int width);
// follows a window-size change: the geometry of the current context is
// set again and the page refilled and redrawn at the next key
void s_resize_win();
// to clear the bottom: the bottom line cleared, the cursor there, all redrawn
void s_clear_bottom();
std::string s_get_statchars(int ent, int line);
std::string s_get_desc(int ent, int line, bool for_screen);

// Installs the scan modes and the configuration menus into the reader.
void scan_install();

} // namespace vonk
