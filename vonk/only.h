// The restriction: group patterns that limit the run to matching groups.
#pragma once

#include "search.h"

namespace vonk {

// The groups named on the command line ("vonk pattern ..."), the only
// ones read.  A fresh one names none: every group is read.
struct OnlyState {
    int maxngtodo = 0;      // the patterns given
    COMPEX compextodo[512]; // their compiled forms
};
OnlyState& only_state();

void only_setngtodo(const char* pattern);
bool inlist(const char* text);
void end_only();
void only_init();

} // namespace vonk
