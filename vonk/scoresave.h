// Saved scores: the compact encoding of a group's scores and the in-memory
// copy of the saved-score file, read once and written at the program's end.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vonk {

// The score of an unread, scored article (false: nothing to save).
using ScoreOf = std::function<bool(long art, int* score)>;
// Stores a loaded score; false when the article cannot take it.
using ScoreTo = std::function<bool(long art, int score)>;

struct SavedScoreCounts {
    int loaded = 0, used = 0, saved = 0;
    long last = 0;
};

std::string sc_sv_make_line(long a, long lastart, const ScoreOf& score_of, SavedScoreCounts& c,
                            long* next);
long sc_sv_use_line(const char* text, long a, const ScoreTo& store, SavedScoreCounts& c);

// The saved-scores file in memory.  A fresh one is no file read.
struct SavedScoresState {
    std::vector<std::string> sc_sv_lines; // the file's lines
    bool scores_to_save = false; // a group's scores were put in the lines: the end writes the file
};
SavedScoresState& saved_scores_state();
bool sc_sv_getfile(const std::string& path);
void sc_sv_delgroup(const std::string& group);
// Applies a group's block; false when the file holds none.
bool sc_sv_load_group(const std::string& group, const ScoreTo& store, SavedScoreCounts& c);
void sc_sv_save_group(const std::string& group, long firstart, long lastart,
                      const ScoreOf& score_of, SavedScoreCounts& c);
bool sc_sv_savefile(const std::string& path);
// the program's end: SAVESCOREFILE written when a group's scores were saved
void sc_sv_save_at_exit();

// The numbered menus: a scoring command (sc_easy_command) or a text for the
// score-append command (sc_easy_append); "" when the user left.
std::string sc_easy_command();
std::string sc_easy_append();

} // namespace vonk
