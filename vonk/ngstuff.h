// Commands over many articles: article numbers and ranges, commands on the
// selected articles, the one-letter command interpreter they share, the
// shell escape and the switch command.
#pragma once

#include "common.h"
#include "term.h"

namespace vonk {

int numnum(CommandLine& line);
int thread_perform(CommandLine& line);
int perform(char* cmds, bool number);
int escapade(CommandLine& line);
int switcheroo(CommandLine& line);

} // namespace vonk
