// The thread structure of the open group and every way of moving the
// current article through it: thread, subject and number order, the
// article selector's own order, threads, subjects and tree moves.
#pragma once

#include "cache.h"

#include <vector>

namespace vonk {

// Where the reader is in the open group's threads, and what is selected.
// A fresh one is a group with nothing current and nothing selected.
struct ThreadState {
    art_ref artp = 0;                 // the current article's record
    art_ref curr_artp = 0;            // the article last shown
    art_ref recent_artp = 0;          // the one shown before it (for '-')
    int sel_mode = 0;                 // 0 threads, 1 subjects, 2 articles
    uint16_t sel_mask = 1;            // the flag that marks an article selected
    art_num srchahead = 0;            // a search ahead's find (its number + 1), 0 none, -1 off
    std::vector<art_ref> artptr_list; // the article selector's order
    bool have_artptr_list = false;    // the article selector's order is followed
    size_t artptr = 0;                // the current article's place in artptr_list
    bool reread = false;              // the current article is shown again
    bool forcelast = false;           // an explicit move: the article is shown even when read
    bool sel_exclusive = false;       // only the selected are listed and read
    long article_count = 0;           // the articles that can be read
    long selected_subj_cnt = 0;       // the subjects with a selected article
    long added_articles = 0;          // the articles that came since the structure was built
    // the selector's remembered positions, reset when the structure changes
    subject_rec* sel_page_sp = nullptr;
    subject_rec* sel_last_sp = nullptr;
    art_ref sel_page_app = 0;
    art_ref sel_last_ap = 0;
};
ThreadState& thread_state();

void thread_init();
void thread_open();
void thread_grow();
void thread_close();
void count_subjects(int how);

void inc_art(bool sel_only, bool include_read);
void dec_art(bool sel_only, bool include_read);
void top_article();
art_ref next_art(art_ref a);
art_ref prev_art(art_ref a);
art_ref first_art(subject_rec* s);
art_ref last_art(subject_rec* s);
art_ref bump_art(art_ref a);
subject_rec* next_subj(subject_rec* s, int mask);
subject_rec* prev_subj(subject_rec* s, int mask);
art_ref subj_art(subject_rec* s);
void visit_next_thread();
void visit_prev_thread();
bool next_art_with_subj();
bool prev_art_with_subj();
bool find_parent(bool to_root);
bool find_leaf(bool to_end);
bool find_next_sib();
bool find_prev_sib();

// the current article becomes record r (its number, or 0 when detached)
void set_current(art_ref r);

} // namespace vonk
