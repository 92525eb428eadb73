// The loop of one open newsgroup: entering it, walking its articles
// through the pager, the article-level prompt and leaving with the marks.
#pragma once

#include "common.h"

namespace vonk {

extern const char* prompt; // printf format with three %s slots
extern std::string dfltcmd;
extern int exit_code;

int do_newsgroup(const char* start_cmds);
void mark_as_read();
void setdfltcmd();
// the article-level command in buf: 0 main loop, 1 read a command without a
// prompt, 2 prompt, 3 leave
int art_switch();
void ng_install();

} // namespace vonk
