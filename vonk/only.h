// The restriction: group patterns that limit the run to matching groups.
#pragma once

#include "search.h"

namespace vonk {

extern int maxngtodo;

void only_setngtodo(const char* pattern);
bool inlist(const char* text);
void end_only();
void only_init();

} // namespace vonk
