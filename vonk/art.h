// The article pager: an article page by page with its first line of
// counts, its header (hidden and reformatted lines) and its body, and the
// keys of the "--MORE--" prompt.
#pragma once

#include "common.h"
#include "search.h"
#include "term.h"

namespace vonk {

// The pager's position in the article and how it shows it (the
// article-level commands set these to redraw, back up or show all
// headers), and what it keeps for the article it is showing.  A fresh one
// is no article shown, headers hidden.
struct PagerState {
    int artline = 0;                // the article's line the page has reached
    int topline = -1;               // the article's line at the top of the page (-1: none yet)
    int highlight = -1;             // the line to show in standout (-1: none)
    bool do_hiding = true;          // the hidden header lines are hidden
    bool rotate = false;            // the body is shown rot13
    bool do_fseek = false;          // the next page starts at artline's offset
    bool underlining = false;       // backspaced underlines are shown as underlining
    bool mime_article = false;      // the article is MIME that needs a viewer
    art_num mime_offered = 0;       // the article whose viewer was offered
    char art_prompt[256] = {};      // the "--MORE--" prompt's text
    bool firstpage = false;         // the page being drawn is the article's first
    bool special = false;           // the page has a length of its own (slines)
    int slines = 0;                 // that length
    char hide_everything = 0;       // the key to act on after a silent page
    const char* restart = nullptr;  // the rest of a wrapped line, drawn first on the next page
    const char* blinebeg = nullptr; // where the line being drawn began in the body
    long alinebeg = 0;              // that line's offset in the article
    bool last_ends_page = false;    // the last line began with a form feed or was a page stop
    // a Subject marked as coming from a notes system: the body may begin
    // with a heading ("#N:" and a line of who and when) that is hidden with
    // the header
    bool notes_subject = false;
    bool notes_pending = false; // that heading may still come
    char art_buf[1025] = {};    // the line being drawn (a header line, or a body line read)
    long innersearch = 0;       // in-article search: the offset just past the match
    int innerlight = 0;         // the match's line
    int isrchline = 0;          // the line to mark instead of the match's
    bool isrch_reached = false; // the page has reached the match
    COMPEX gcompex;             // the pattern of the last in-article search ('g')
    COMPEX hide_compex;         // the group's HIDELINE pattern
    COMPEX page_compex;         // the group's PAGESTOP pattern
    bool have_gcompex = false;  // gcompex holds a pattern
    bool have_hide = false;     // hide_compex holds a pattern
    bool have_page = false;     // page_compex holds a pattern
};
PagerState& pager_state();

// 0 end of article, 1 the key in `line` goes to the article level, 3 back to
// the article-level prompt without marking the article read
int do_article(CommandLine& line);
// What a key at the "--MORE--" prompt asks of the pager.
enum PageResult : int {
    pg_next_page = 0, // the next page (or what the key set up to show)
    pg_prompt = 1,    // the prompt again for another key
    pg_leave = 2,     // the article is left, the key in the line goes to the article level
    pg_quit = 3,      // back to the article-level prompt without marking the article read
};
// the pager key that began `line`, run by its handler in a table (a PageResult)
int page_switch(CommandLine& line);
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
