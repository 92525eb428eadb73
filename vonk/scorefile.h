// Score files: rule lines and commands read from the global file and one
// file per leading part of the group name, and the sum of matching rules.
#pragma once

#include "search.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vonk {

enum : int { SF_BEGIN = -1, SF_END = -2, SF_KILLTHRESH = -3, SF_NEWAUTHOR = -4 };

struct SfEntry {
    int kind = 0;
    int value = 0;
    std::string text, text2;
    bool has_text2 = false;
    std::shared_ptr<COMPEX> compiled; // regular-expression rules that compiled
    unsigned char options = 0;        // bit 0: regular expression
};

// The score files read for the open group.  A fresh one is no file read:
// no rules, no abbreviations, scores saved.
struct ScoreFileState {
    std::vector<SfEntry> sf_entries; // the rules, in reading order
    std::vector<std::string>
        sf_extra_headers;            // the header lines the rules name beyond the usual ones
    std::string sf_abbr[256];        // a file's "abbr" names, by their letter
    bool kill_thresh_active = false; // a "killthreshold" was given
    bool newauthor_active = false;   // a "newauthor" score was given
    bool sc_savescores = true;       // the scores are saved when the group is left
    bool sf_verbose = false;         // what the rules do is reported as they are read
    bool sc_use_filter = false;      // the outside filter scores too
    int kill_thresh = 0;             // articles scoring at or below it are killed
    int newauthor = 0;               // what an author not seen before adds
    std::string sf_score_dir;        // the expanded SCOREDIR
};
ScoreFileState& score_file_state();

std::vector<std::string> sf_file_names(const std::string& group); // in reading order
void sf_init(const std::string& group);
void sf_clean();
int sf_do_file(const std::string& name);
bool sf_do_line(const char* line, bool check);
bool sf_do_command(const char* line, bool check);
void sf_exclude_file(const std::string& name);
bool score_match(const std::string& text, size_t rule);
// The article's lower-cased header text for a kind ("" when absent).
using HeaderText = std::function<std::string(int kind)>;
int sf_score(const HeaderText& text, bool* author_known);
int sf_check_extra_headers(const std::string& name);
void sf_add_extra_header(const std::string& name);
void sf_file_clear();

// The rule and the files it came from, innermost first.
void sf_print_match(size_t rule);
// A rule added from the article level: the first character names the file
// ('"' the group's, '*' the global one, '!' this run only, '?' lists the
// abbreviations, else an abbreviation of a file command).
void sf_append(const char* text);
std::string sf_missing_score(const std::string& line); // "" when abandoned
void sf_edit_file(const char* arg);
std::string sf_header_name(int kind);

} // namespace vonk
