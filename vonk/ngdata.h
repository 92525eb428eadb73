// The server's active list: one line per group asked for when needed, or
// the whole list fetched into a private copy and hashed; group sizes and
// entering a group.
#pragma once

#include "common.h"
#include "hash.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace vonk {

// The active list's state and the open group's bounds. A fresh one has no
// private copy (ngdata_cleanup and hashdestroy first, so nothing is left).
struct ActiveState {
    FILE* actfp = nullptr;        // the private copy of the whole list, open
    std::string active_name;      // that copy's path, removed at cleanup ("" = none)
    std::string actfile;          // the whole list's text, which acthash indexes
    HASHTABLE* acthash = nullptr; // group name to its line in actfile
    long activeitems = 0;         // the groups in actfile
    time_t lastactfetch = 0;      // when the list was last fetched
    std::string moderated;  // what the prompt adds for the open group's kind (MODSTRING ...), or ""
    std::string redirected; // the group the open one is moved to
    bool is_redirected = false; // redirected holds a value (empty for a disabled group)
    art_num absfirst = 0;       // the open group's first article
    art_num lastart = 0;        // and its last
};
ActiveState& active_state();

void ngdata_init();
void ngdatahash_init();
void index_active(); // the hash over the lines of actfile
long findact(char* buffer, const char* name, int len, long hint);
art_num getngsize(int r);
bool access_ng();
struct CommandLine;
// The group grew to n: the new articles are taken in, and the KILL files run
// over them with the message that says so, which is left on `line`.
void grow_ng(CommandLine& line, art_num n);
void ngdata_cleanup(); // the private copy goes away

} // namespace vonk
