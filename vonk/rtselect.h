// Selecting, deselecting, killing and unkilling articles, subjects and
// threads, and the sort orders of subjects, threads and articles.
#pragma once

#include "cache.h"
#include "rtselpage.h"

namespace vonk {

enum : int { kill_all = 1, kill_remember = 2 };

// the sort orders are fields of SelectorState

void set_read(art_ref a); // marks read and queues the cross-posts
void select_article(art_ref a, int reason);
void select_subthread(art_ref a, int reason);
void select_subject(subject_rec* s, int reason);
void select_thread(art_ref root, int reason);
void select_arts_subject(art_ref a, int reason);
void select_arts_thread(art_ref a, int reason);
void deselect_article(art_ref a);
void deselect_subject(subject_rec* s);
void deselect_thread(art_ref root);
void deselect_arts_subject(art_ref a);
void deselect_arts_thread(art_ref a);
void deselect_all();
void kill_subject(subject_rec* s, int kflags);
void kill_thread(art_ref root, int kflags);
void kill_subthread(art_ref a, int kflags);
void kill_arts_subject(art_ref a, int kflags);
void kill_arts_thread(art_ref a, int kflags);
void unkill_subject(subject_rec* s);
void unkill_thread(art_ref root);
void unkill_subthread(art_ref a);
void clear_subject(subject_rec* s);
void clear_thread(art_ref root);
void clear_subthread(art_ref a);
void sort_subjects();
void sort_articles();
void build_artptrs();

} // namespace vonk
