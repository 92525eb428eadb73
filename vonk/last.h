// The last-run file ".ruvlast": last group, start time and new-group check.
#pragma once

#include <string>

namespace vonk {

extern std::string lastname, lastngname;
extern long lasttime, lastactsiz, lastnewtime, lastnewsize;

void last_init(char* scratch);
void writelast();

} // namespace vonk
