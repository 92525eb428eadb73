// The scores of the open group's articles: when they are computed (entry,
// on demand, between keys), rescoring, the scoring commands and the
// hand-over to the saved-score store.
#pragma once

#include "common.h"
#include "scoresave.h"

#include <vector>

namespace vonk {

// The open group's scores and how far scoring has come. A fresh one is a
// group that was never scored.
struct ScoreState {
    bool sc_initialized = false;           // scoring is set up for the open group
    bool sc_delay = false;                 // scoring waits until a command or a score needs it
    bool sc_rescoring = false;             // a rescore runs: the saved scores are not loaded
    art_num sc_fill_max = 0;               // every eligible article up to this one is scored
    std::vector<int> scores;               // each article's score, by number - absfirst
    std::vector<unsigned char> scoreflags; // each article's scoring marks
    std::vector<int> filter_scores;        // the filter's part of each computed score
    bool sc_sf_delay = false;              // the score files are read when scoring is first needed
    bool sc_sf_force_init = false;         // the score files are read again at the next set-up
    bool sc_fill_read = false;             // read articles are scored too
    SavedScoreCounts saved_counts;         // what the saved-score line loaded, used and saved
    long sc_save_new = -1; // articles scored since the scores were saved, -1: none saved
    // while the look-ahead runs, the article open before scoring began is
    // opened again only once, at the end
    bool reopen_deferred = false;
};
ScoreState& score_state();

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
