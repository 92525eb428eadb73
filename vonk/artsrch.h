// Article searches: the '/' and '?' pattern searches with their scopes and
// modifiers, the subject searches behind ^N, ^P, k, K, ',', '+' and '.', and
// the test of one article against a compiled pattern.
#pragma once

#include "common.h"
#include "search.h"

#include <string>

namespace vonk {

struct CommandLine;

enum : int {
    srch_abort = 0,
    srch_intr = 1,
    srch_found = 2,
    srch_notfound = 3,
    srch_done = 4,
    srch_subjdone = 5,
    srch_listed = 6,
};

// The last article search, kept for an empty pattern and for the %/
// escape.  A fresh one is no search made.
struct ArtSearchState {
    // its scope: 0 Subject, 1 From, 2 one header, 3 whole header, 4 body to
    // the signature, 5 whole body, 6 header and body
    int art_howmuch = 0;
    bool art_doread = false;      // read articles are searched too ('r')
    std::string art_srchhdr_name; // with its colon ("" unless scope 2)
    bool one_command = false;     // a command string is one command
    COMPEX art_compex;            // the last search's pattern
    COMPEX sub_compex;            // the pattern of a search for the current subject
};
ArtSearchState& art_search_state();

// A search for the pattern (or subject) in patbuf, typed on `line` when it
// is there (asked for the rest when `ask`); the commands it names run from
// `line`.
int art_search(CommandLine& line, char* patbuf, int size, bool ask);
bool wanted(COMPEX* compex, art_num n, int scope);
// The KILL-file line of a search (pattern, flags, scope and commands).
std::string kill_line(const std::string& pattern, bool doread, int kill_thru, int scope,
                      const std::string& hdr, const std::string& cmds);
void artsrch_init();

} // namespace vonk
