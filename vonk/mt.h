// The loomer thread database ("XTHREAD"): the probe and reading a group's
// ready-made threads into the records.
#pragma once

#include "cache.h"

namespace vonk {

extern bool long_same, word_same;
extern unsigned char my_bmap[6], mt_bmap[6];

bool mt_init();
// false only when a damaged database made the cache be rebuilt without it
bool mt_data();

} // namespace vonk
