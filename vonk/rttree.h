// The reply tree of the current thread as ASCII art: the small window
// beside the article's header lines, and the whole tree on request.
#pragma once

#include "cache.h"

#include <string>
#include <vector>

namespace vonk {

// one stored tree line and where its standout parts lie
struct tree_line {
    std::string text;
    int cur_from = -1, cur_len = 0; // the current article's bracketed label
    int recent_at = -1;             // the letter of the article read before
};
// The thread tree drawn beside the header.  A fresh one is none drawn.
struct TreeState {
    std::vector<tree_line> tree_lines; // its lines
};
TreeState& tree_state();

void init_tree();
// `showing` false: nothing is written, the lines are counted as if it were
int tree_puts(const char* line, int screen_line, bool subject_line, bool showing = true);
int finish_tree(int screen_line, bool showing = true);
void entire_tree(art_ref a);
char letter(art_ref a);
int check_page_line();
// the tree lines of the whole thread, unwindowed (for the whole display)
std::vector<tree_line> draw_thread(art_ref root);

} // namespace vonk
