// The article pager: an article page by page with its first line of
// counts, its header (hidden and reformatted lines) and its body, and the
// keys of the "--MORE--" prompt.
#pragma once

#include "common.h"

namespace vonk {

extern int artline, topline, highlight;
extern bool do_hiding, rotate, do_fseek;

// 0 end of article, 1 the key in buf goes to the article level, 3 back to
// the article-level prompt without marking the article read
int do_article();
// What a key at the "--MORE--" prompt asks of the pager.
enum PageResult : int {
    pg_next_page = 0, // the next page (or what the key set up to show)
    pg_prompt = 1,    // the prompt again for another key
    pg_leave = 2,     // the article is left, the key in buf goes to the article level
    pg_quit = 3,      // back to the article-level prompt without marking the article read
};
// the pager key in buf, run by its handler in a table (a PageResult)
int page_switch();
// writes one body line; "showing" false renders it silently.  Returns the
// rest of a wrapped line or null.
const char* render_body_line(const char* line, bool showing, bool& page_ends);
// the group's HIDELINE and PAGESTOP patterns (null: none)
void pager_patterns(const char* hideline, const char* pagestop);
// moves topline back to `target` without crossing a page ended by a form
// feed or a page-stop line; the next page is drawn from there
void back_page(int target);
// the outside MIME viewer: 0 when it ran and succeeded
int display_mime();

} // namespace vonk
