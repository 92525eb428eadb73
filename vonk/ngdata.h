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

extern FILE* actfp;
extern std::string active_name, actfile;
extern HASHTABLE* acthash;
extern long activeitems;
extern time_t lastactfetch;
extern std::string moderated, redirected;
extern bool is_redirected; // redirected holds a value (empty for a disabled group)
extern art_num absfirst, lastart;

void ngdata_init();
void ngdatahash_init();
void index_active(); // the hash over the lines of actfile
long findact(char* buffer, const char* name, int len, long hint);
art_num getngsize(int r);
bool access_ng();
void grow_ng(art_num n);
void ngdata_cleanup(); // the private copy goes away

} // namespace vonk
