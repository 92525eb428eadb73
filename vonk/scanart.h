// Article scan: the articles of the open group as a list to mark, junk,
// zoom on, fold by subject and read in turn.
#pragma once

#include "common.h"

namespace vonk {

extern bool sa_in;          // article scan is the way of reading
extern bool sa_go;          // the article level enters article scan at its next chance
extern bool sa_go_explicit; // entered by a command: show the list
extern bool sa_mode_read_elig;

int sa_main();
void sa_cleanup();
void sa_grow(art_num last_old, art_num last_new);
bool sa_basic_elig(int ent);
int sa_artnum_to_ent(art_num a);
void sa_install();

} // namespace vonk
