// The scores of the open group's articles: when they are computed (entry,
// on demand, between keys), rescoring, the scoring commands and the
// hand-over to the saved-score store.
#pragma once

#include "common.h"

namespace vonk {

extern bool sc_initialized, sc_delay, sc_rescoring;
extern bool sc_use_newsclip;
extern art_num sc_fill_max;

void sc_init(bool lookahead);
// scoring set up for the open group unless it is already: whether it is
bool sc_start();
int sc_score_art(art_num n);
// the article has its score already
bool sc_scored(art_num n);
void sc_score_art_basic(art_num n);
void sc_set_score(art_num n, int score);
void sc_lookahead(bool interactive);
int sc_percent_scored();
void sc_fill_scorelist(art_num first, art_num last);
void sc_rescore_arts();
void sc_rescore();
void sc_grow(art_num oldlast, art_num newlast);
void sc_cleanup();
void sc_load_scores();
void sc_save_scores();
void sc_score_cmd(const char* line);
void sc_append(const char* line);
void sc_kill_threshold(int threshold);

} // namespace vonk
