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

extern std::vector<SfEntry> sf_entries;
extern std::vector<std::string> sf_extra_headers;
extern std::string sf_abbr[256];
extern bool kill_thresh_active, newauthor_active, sc_savescores, sf_verbose, sc_use_filter;
extern int kill_thresh, newauthor;
extern std::string sf_score_dir; // the expanded SCOREDIR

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
