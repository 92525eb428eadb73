// Commands over many articles: article numbers and ranges, commands on the
// selected articles, the one-letter command interpreter they share, the
// shell escape and the switch command.
#pragma once

#include "common.h"
#include "term.h"

namespace vonk {

int numnum(CommandLine& line);
int thread_perform(CommandLine& line);
// Runs a list of commands on the current article; those that take the rest
// of the list (! & s S w W e |) run from `line`, which the list may be part of.
int perform(CommandLine& line, char* cmds, bool number);
int escapade(CommandLine& line);
int switcheroo(CommandLine& line);

} // namespace vonk
