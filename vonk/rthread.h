// The thread structure of the open group and every way of moving the
// current article through it: thread, subject and number order, the
// article selector's own order, threads, subjects and tree moves.
#pragma once

#include "cache.h"

#include <vector>

namespace vonk {

extern art_ref artp, curr_artp, recent_artp;
extern int sel_mode; // 0 threads, 1 subjects, 2 articles
extern uint16_t sel_mask;
extern art_num srchahead;
extern std::vector<art_ref> artptr_list;
extern bool have_artptr_list; // the article selector's order is followed
extern size_t artptr;
extern bool reread, forcelast, sel_exclusive;
extern long article_count, selected_subj_cnt, added_articles;
// the selector's remembered positions, reset when the structure changes
extern subject_rec *sel_page_sp, *sel_last_sp;
extern art_ref sel_page_app, sel_last_ap;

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
