// Article scan: the articles of the open group as a list to mark, junk,
// zoom on, fold by subject and read in turn.
#pragma once

#include "common.h"
#include "ng.h"

namespace vonk {

extern bool sa_mode_read_elig;

int sa_main();
void sa_cleanup();
void sa_grow(art_num last_old, art_num last_new);
bool sa_basic_elig(int ent);
int sa_artnum_to_ent(art_num a);
void sa_install();

} // namespace vonk
