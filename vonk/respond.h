// What the reader does with an article outside itself: saving it to a file
// or mailbox, piping it, answering, forwarding, posting a followup,
// cancelling or superseding it, each through an outside program.
#pragma once

#include "common.h"
#include "term.h"

#include <string>

namespace vonk {

// s, S, w, W, e and |, the command line holding the key and its argument:
// 0 when the argument line was cancelled, else 1
int save_article(CommandLine& line);
void reply(bool quote);                       // r, R
void forward();                               // ^F
void followup(CommandLine& line, bool quote); // f, F: the question is answered on `line`
int cancel_article();                         // 0 or the command's status, -1 refused or failed
int supersede_article(bool with_body);        // z, Z: 0, -1 refused or failed
// runs a posting or mail program in `dir` with the terminal in its saved modes
int invoke(const char* command, const char* dir);
void respond_init();

// the e command within save_article: the argument after the key; a shell
// archive's confirmation is typed into `line`
void extract_article(CommandLine& line, const char* arg);
// the article may be cancelled or superseded by this user
bool may_cancel(const std::string& from, const std::string& reply_to);

} // namespace vonk
