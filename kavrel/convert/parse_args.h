// kavrelconvert's command line: every option becomes an engine option, in
// the order given; -d chooses the status display.
#pragma once

#include <cstdio>

void parse_args(int argc, char** argv);

// The help text, with the engine's lists of output and input formats.
void print_help(std::FILE* out);
