// The selector's lists: which mode and order are shown, which items are
// listed, and how a page of them is laid out, drawn and paged.
#pragma once

#include "cache.h"
#include "settings.h"

#include <string>

namespace vonk {

struct sel_item {
    subject_rec* sp = nullptr; // thread and subject modes
    art_ref ap = 0;            // article mode
    int line = 0;
    int sel = 0; // the mark: index into sel_disp_char
};

extern const char sel_disp_char[];

// The thread selector's state: its order, its lists and pages, and what its
// loop and screen hold. A fresh one is the selector before its first use.
struct SelectorState {
    // --- the orders (sel_mode, the mode shown, is the thread module's)
    int sel_sort = 0;                     // the order shown, an index into the sort names
    int sel_direction = 1;                // 1 ascending, -1 reversed
    int sel_threadsort = 0;               // the order of the subject and thread modes
    int sel_artsort = 4;                  // the order of the article mode
    const char* sel_sort_string = "date"; // the name of sel_sort, for the prompt
    int sel_threadmode = 0; // the subject or thread mode leaving article mode returns to
    const char* sel_mode_string = "threads"; // the name of the mode shown
    size_t display_mode = 0;                 // position in select_order
    // --- the page being listed
    std::string sel_chars = dflt::SELECTCHARS; // the item keys, in order
    int sel_max_cnt = 0;                       // the items a page holds
    sel_item sel_items[64];                    // the items listed
    int sel_item_cnt = 0;                      // slots of sel_items in use
    int sel_item_index = 0;                    // the item the cursor is on
    int sel_line = 2;                          // the screen line of that item
    int sel_last_line = 2;                     // the line below the last item
    subject_rec* sel_next_sp = nullptr;        // the first subject of the next page
    art_ref sel_next_app = 0;                  // the first article of the next page (article mode)
    // the page start lies past the last item (set by last_page on its way back)
    bool page_past_end = false;
    long sel_total_arts = 0; // the articles of every page
    long sel_prior_arts = 0; // the articles of the pages before this one
    long sel_page_arts = 0;  // the articles of this page
    bool sel_at_end = false; // this page is the last
    int sel_term_line = 0;   // the screen line the cursor is on while the selector draws
    // --- the loop: its result and what the screen holds, which the commands change
    char sel_ret = 0;              // the key that ended the selector
    bool clean_screen = false;     // the list is on the screen as drawn
    bool disp_status_line = false; // a status line is to be shown under the prompt
    bool empty_ok = false;         // an empty list does not end the selector
    std::string status;            // the message to show under the prompt
    char page_dflt = '>';          // the space bar before the last page
    char end_dflt = 'Z';           // and on it
    char last_action = '+';        // what a range repeats
};
SelectorState& selector();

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
