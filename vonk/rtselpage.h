// The selector's lists: which mode and order are shown, which items are
// listed, and how a page of them is laid out, drawn and paged.
#pragma once

#include "cache.h"

#include <string>

namespace vonk {

struct sel_item {
    subject_rec* sp = nullptr; // thread and subject modes
    art_ref ap = 0;            // article mode
    int line = 0;
    int sel = 0; // the mark: index into sel_disp_char
};

extern int sel_threadmode;
extern const char* sel_mode_string;
extern std::string sel_chars;
extern int sel_max_cnt;
extern sel_item sel_items[64];
extern int sel_item_cnt, sel_item_index, sel_line, sel_last_line;
extern subject_rec* sel_next_sp;
extern long sel_total_arts, sel_prior_arts, sel_page_arts;
extern bool sel_at_end;
extern const char sel_disp_char[];
extern size_t display_mode; // position in select_order
// the screen line the cursor is on while the selector draws
extern int sel_term_line;

bool set_sel_mode(int ch);
bool set_sel_sort(int ch);
void set_selector(int mode, int sort);
void init_pages(bool fill_last);
bool first_page();
bool last_page();
bool next_page();
bool prev_page();
// forgets the page positions of both list kinds (the next listing starts
// at the top)
void reset_pages();
void display_page();
void update_page();
void output_sel(int state);
int count_subject_lines(subject_rec* s, int* state);
int count_thread_lines(subject_rec* s, int* state);
int item_mark(const sel_item& it);
void display_subject(subject_rec* s, char letter, int state);
void display_article(art_ref a, char letter, int state);
void sel_page_init();
void sel_goto_line(int line);
char sel_style();
// a text with every control character, C1 ones in UTF-8 too, as a blank:
// article text never drives the terminal
std::string screen_safe(std::string s);
// the item key of page position i
char sel_letter(int i);

} // namespace vonk
