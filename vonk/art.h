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
// the pager's keys: 0 next page, 1 prompt again, 2 leave with the key in
// buf, 3 quit without marking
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
