// The frame of the reader: start-up, the newsgroup prompt that walks the
// subscribed groups, the lock file and the orderly end.
#pragma once

#include <string>

namespace vonk {

extern int ng; // the row under consideration; nextrcline = end of the list
extern std::string dfltcmd;
extern bool ThreadedGroup, write_less, sc_have_newsclip;
extern long our_pid;

void set_ngname(const char* name);
bool initialize(int argc, char** argv);
void lock_check();
void newsnews_check();
void runback_init();
void ruv_init();
int ruv_main(int argc, char** argv);

} // namespace vonk
