// Commands over many articles: article numbers and ranges, commands on the
// selected articles, the one-letter command interpreter they share, the
// shell escape and the switch command.
#pragma once

#include "common.h"

namespace vonk {

int numnum();
int thread_perform();
int perform(char* cmds, bool number);
int escapade();
int switcheroo();

} // namespace vonk
