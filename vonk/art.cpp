// The article pager: page loop, header display rules, body rendering and
// the --MORE-- prompt's keys.
#include "art.h"

#include "artio.h"
#include "backpage.h"
#include "bits.h"
#include "cache.h"
#include "charsubst.h"
#include "cmpr.h"
#include "final.h"
#include "head.h"
#include "help.h"
#include "intrp.h"
#include "ng.h"
#include "ngdata.h"
#include "ngstuff.h"
#include "nntp.h"
#include "rcstuff.h"
#include "rthread.h"
#include "rttree.h"
#include "ruv.h"
#include "scanhelp.h"
#include "search.h"
#include "settings.h"
#include "sw.h"
#include "term.h"
#include "utf8.h"
#include "util.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace vonk {

// Shows an article page by page and carries out the keys typed at the --MORE-- prompt. do_article
// loops: it seeks if a key asked for that, show_page draws header lines from headbuf and body
// lines from readart, end_of_page prompts, and page_switch runs the key's handler. Handlers steer
// the next turn through this shared state, mainly topline, artline, restart, special and do_fseek.
// vwtary records the article offset at which each line number starts, and paging back and
// searching rely on it. A negative topline stands for the first page.
static PagerState the_pager;
PagerState& pager_state() {
    return the_pager;
}

static void out(const std::string& s) {
    if (!s.empty()) tputs_str(s);
}

// Header text goes out with every control character as a blank; returns
// the screen lines it takes.
static int put_header(const std::string& line, bool showing = true) {
    int col = 0, lines = 1;
    for (unsigned char c : line) {
        if (c == '\n') break;
        if (c < ' ' || c == 127 || (c >= 0x80 && c < 0xa0)) c = ' ';
        // The wrap waits for the next character, so on 80 columns a text of 80 characters counts
        // as one line and one of 81 as two.
        if (col >= term_state().COLS) {
            if (showing) putchar('\n');
            col = 0;
            lines++;
        }
        if (showing) putchar(c);
        col++;
    }
    if (showing) putchar('\n');
    return lines;
}

// the length of the UTF-8 character at s on a UTF-8 terminal, else 0
static size_t utf8_at(const unsigned char* s) {
    if (!utf8_display()) return 0;
    const char* p = reinterpret_cast<const char*>(s);
    // strnlen keeps the look-ahead from running past the end of the string. A length of 1 is
    // reported as 0, so the caller handles it as a plain byte.
    size_t n = utf8_char_len(std::string(p, strnlen(p, 4)), 0);
    return n > 1 ? n : 0;
}

static void caret(unsigned char c, bool showing) {
    if (!showing) return;
    putchar('^');
    // 0x01 gives 'A'; DEL gives (127 + 64) & 0x7f = 63, a '?'; 0x9b loses its high bit and gives
    // '['.
    putchar(((c & 0x7f) + 64) & 0x7f);
}

// Draws at most one screen line. It returns nullptr when the text line is finished, else the place
// in `line` where the next screen line goes on. With showing false the same column decisions are
// made without output, so a hidden search counts lines just as a visible page does. page_ends is
// only ever set here, so the caller must start it at false.
const char* render_body_line(const char* line, bool showing, bool& page_ends) {
    int col = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(line);
    for (; col < term_state().COLS; s++) {
        unsigned char c = *s;
        if (!c || c == '\n') {
            if (pager_state().underlining) {
                if (showing) out(term_state().UE);
                pager_state().underlining = false;
            }
            if (showing) putchar('\n');
            return nullptr;
        }
        if (c == '\t') {
            // From column 10 the next stop is (10 / 8 + 1) * 8 = 16. The blanks stop at the screen
            // edge, while col may go past it and so end the loop.
            int to = (col / 8 + 1) * 8;
            if (showing)
                for (int i = col; i < to && i < term_state().COLS; i++)
                    putchar(' ');
            col = to;
            continue;
        }
        if (c == '\f') {
            // The caret form needs two columns and is not split over two lines. At column 0 it is
            // written even if it does not fit, or the line would never advance.
            if (col && col + 2 > term_state().COLS) break;
            caret(c, showing);
            // Only a form feed that opens this screen line ends the page; one further along is
            // just shown.
            if (reinterpret_cast<const char*>(s) == line) page_ends = true;
            col += 2;
            continue;
        }
        if (c == '_' && s[1] == '\b') {
            if (showing && !pager_state().underlining) out(term_state().US);
            pager_state().underlining = true;
            s++;
            continue;
        }
        // C1 controls, as bytes or as their UTF-8 form, never reach the
        // terminal: they could drive it
        bool c1 = c >= 0x80 && c < 0xa0;
        // U+0080 to U+009F are 0xc2 and a byte from 0x80 to 0x9f in UTF-8, so c2 9b is caught here
        // and c2 a0 is not.
        bool c1_utf8 = c == 0xc2 && s[1] >= 0x80 && s[1] < 0xa0;
        // on a UTF-8 terminal a character goes whole, in the columns it
        // takes: its later bytes (0x80-0xbf) are no controls
        if (size_t n = c >= 0xc2 && !c1_utf8 ? utf8_at(s) : 0) {
            std::string ch(reinterpret_cast<const char*>(s), n);
            int w = text_width(ch);
            // A two-column character at column 79 of 80 moves whole to the next line. At column 0
            // it is written regardless, which keeps the loop going forward.
            if (col && col + w > term_state().COLS) break;
            if (pager_state().underlining) {
                if (showing) out(term_state().UE);
                pager_state().underlining = false;
            }
            if (showing) fwrite(ch.data(), 1, n, stdout);
            col += w;
            // One less than the length, because the loop's own s++ takes the last byte.
            s += n - 1;
            continue;
        }
        if (c >= ' ' && c != 127 && !c1 && !c1_utf8) {
            if (pager_state().underlining) {
                if (showing) out(term_state().UE);
                pager_state().underlining = false;
            }
            if (pager_state().rotate && !header_state().in_header &&
                ((c | 32) >= 'a' && (c | 32) <= 'z')) {
                // c & 31 is the letter's place in the alphabet in either case: 'C' is 3 and
                // becomes 'P', 'p' is 16 and becomes 'c'. Headers are left out by the test above.
                unsigned char r = (c & 31) <= 13 ? c + 13 : c - 13;
                if (showing) putchar(r);
                col++;
                continue;
            }
            int used = putsubstchar(c, term_state().COLS - col, showing);
            // at the start of a line it is written anyway: wrapping would
            // never get past it on a narrow terminal
            if (used < 0 && !col) used = std::max(1, putsubstchar(c, 8, showing));
            if (used < 0) {
                // A negative result means the substitute did not fit: -1 adds no column, -3 adds
                // two. col has to stay right even though the loop ends, because the newline test
                // at the bottom compares it with COLS.
                col += -used - 1;
                break;
            }
            col += used;
            continue;
        }
        if (switches().dont_filter_control && !c1_utf8) {
            if (showing) putchar(c);
            col++;
            continue;
        }
        // Drops the carriage return of a CRLF line end, which would otherwise show as ^M.
        if (c == '\r' && s[1] == '\n') continue;
        if (col && col + 2 > term_state().COLS) break;
        if (c1_utf8) {
            // Moves to the second byte, which holds the control, so c2 9b shows as ^[. This comes
            // after the fit test, so a break there leaves s at the first byte for the next screen
            // line.
            s++;
            c = *s;
        }
        caret(c, showing);
        col += 2;
    }
    // The loop ran out of columns, but no text is left. Returning nullptr keeps an exactly full
    // line from being followed by an empty one.
    if (*s == '\n' || !*s) {
        // an exactly full line ends here
        if (showing && !(term_state().AM && !term_state().XN)) putchar('\n');
        return nullptr;
    }
    // With AM and without XN the terminal has moved on by itself once the last column is filled,
    // and a newline would leave an empty row. A line broken off before the edge still needs one.
    if (showing && !(term_state().AM && !term_state().XN && col >= term_state().COLS))
        putchar('\n');
    return reinterpret_cast<const char*>(s);
}

// The first line: group, moderation note, number and the counts.
static std::string first_line() {
    // A non-empty FIRSTLINE replaces the whole default heading; an empty one counts as not set.
    const char* fl = getval("FIRSTLINE", nullptr);
    char b[1024];
    if (fl && *fl) {
        interp(b, sizeof b, fl);
        return b;
    }
    snprintf(b, sizeof b, "%s%s #%ld", reader_state().ngname.c_str(),
             active_state().moderated.c_str(), static_cast<long>(reader_state().art));
    std::string s = b;
    uint16_t fl_art = flags_of(reader_state().art);
    bool unread = !(fl_art & af_read);
    // The count includes this article while it is unread, so 5 unread with this one among them
    // shows "(4 more)".
    long more = newsrc_state().toread[top_state().ng] - (unread ? 1 : 0);
    if (reader_state().selected_only) {
        // This article comes off just one of the two numbers. With 10 unread, 4 selected and this
        // one both, sel is 3 and rest is 10 - 4 = 6, shown as "(3 + 6 more)".
        long sel = reader_state().selected_count - (unread && (fl_art & af_sel) ? 1 : 0);
        long rest = newsrc_state().toread[top_state().ng] - reader_state().selected_count -
                    (unread && !(fl_art & af_sel) ? 1 : 0);
        snprintf(b, sizeof b, " (%ld + %ld more)", sel, rest);
        s += b;
    } else if (more > 0) {
        snprintf(b, sizeof b, " (%ld more)", more);
        s += b;
    }
    return s;
}

// The header line as shown: magic kinds are hidden or rewritten.
static bool show_header_line(std::string& line, int kind) {
    // False asks for the line to be hidden. With do_hiding on, the Date and From cases may also
    // rewrite `line` in place, so the caller must print it after this call.
    if (!(htype[kind].flags & HT_MAGIC)) return true;
    const char* colon = strchr(line.c_str(), ':');
    if (!colon) return true;
    std::string value = colon[1] == ' ' ? colon + 2 : colon + 1;
    std::string name(line.c_str(), static_cast<size_t>(colon - line.c_str()) + 1);
    switch (kind) {
    case NGS_LINE: {
        std::string v = value;
        if (!v.empty() && v.back() == '\n') v.pop_back();
        // The line says something new only for a cross-posting, which has a comma, or when it
        // names a group other than the current one.
        return v.find(',') != std::string::npos || v != reader_state().ngname;
    }
    case DATE_LINE:
        if (pager_state().do_hiding) {
            article_rec* a = article_ptr(reader_state().art);
            // A stored date of 0 or -1 cannot be used, so the header's own text stays.
            if (a && a->date != -1 && a->date) {
                time_t t = a->date;
                char d[1019];
                strftime(d, sizeof d, getval("LOCALTIMEFMT", "%a %b %d %X %Z %Y"), localtime(&t));
                line = name + " " + d + "\n";
            }
        }
        return true;
    case FROM_LINE:
        if (pager_state().do_hiding) {
            std::string n = extract_name(value);
            if (!n.empty()) line = name + " " + n + "\n";
        }
        return true;
    default:
        break;
    }
    // "Expires:" and its newline make 9 characters, so a line no longer than that has no value and
    // is hidden.
    if (!strncasecmp(name.c_str(), "Expires:", 8)) return line.size() > 9;
    return true;
}

void pager_patterns(const char* hideline, const char* pagestop) {
    auto set = [](COMPEX& c, bool& have, const char* pat) {
        free_compex(&c);
        init_compex(&c);
        // compile returns an error text or null, so the flag is true only for a non-empty pattern
        // that compiled. A faulty pattern acts like none at all.
        have = pat && *pat && !compile(&c, pat, true, true);
    };
    set(pager_state().hide_compex, pager_state().have_hide, hideline);
    set(pager_state().page_compex, pager_state().have_page, pagestop);
}

// Content-Type and Content-Transfer-Encoding decide whether the article
// needs the viewer and whether its body is quoted-printable, whatever part
// of it a page starts at.
static void mime_from_header() {
    pager_state().mime_article = false;
    article_file_state().art_encoding = 'p';
    size_t p = 0;
    // Each match overwrites the flag, so the loop stops at the first true one. Otherwise a plain
    // transfer encoding after a non-text type would clear it again.
    while (p < server_state().headbuf.size() && !pager_state().mime_article) {
        size_t e = server_state().headbuf.find('\n', p);
        if (e == std::string::npos) e = server_state().headbuf.size();
        std::string line = server_state().headbuf.substr(p, e - p) + "\n";
        p = e + 1;
        if (line == "\n") break;
        auto value = [&](size_t n) {
            const char* v = line.c_str() + n;
            return *v == ' ' ? v + 1 : v;
        };
        if (!strncasecmp(line.c_str(), "Content-Type:", 13))
            pager_state().mime_article = nontext(value(13));
        else if (!strncasecmp(line.c_str(), "Content-Transfer-Encoding:", 26))
            pager_state().mime_article = nonprint(value(26));
    }
}

// Returns the viewer command's result. page_body_line takes 0 as the article having been dealt
// with; with NOMIME set or an answer other than yes the result is 1 and the text is paged as
// usual.
int display_mime() {
    if (getenv("NOMIME")) return 1;
    char oldmode = reader_state().mode;
    fputs("Process MIME article? [yn]", stdout);
    fflush(stdout);
    eat_typeahead();
    cache_until_key();
    reader_state().mode = 'p';
    char* key = command_line().text;
    getcmd(command_line());
    reader_state().mode = oldmode;
    // Blank and Return take the default, yes.
    char c = *key == ' ' || *key == '\n' || *key == '\r' ? 'y' : *key;
    putchar(c);
    putchar('\r');
    out(term_state().CE);
    putchar('\r');
    if (c != 'y') return 1;
    putchar('\n');
    fflush(stdout);
    nntp_finishbody(1);
    // The command gets the terminal in its ordinary modes. The two calls after doshell set the
    // pager's modes up again, and must run whatever the command returned.
    termlib_reset();
    resetty();
    // a whole shell command: the article's values in it stay text
    std::string cmd = shell_filexp(getval("MIMESHOW", dflt::MIMESHOW), "");
    int r = doshell("/bin/sh", cmd.c_str());
    noecho_cbreak();
    termlib_init();
    return r;
}

static void more_prompt(long artpos_, long artsize) {
    // Offset 300 of 1200 shows 25%. A size that is zero or negative cannot give a percentage and
    // shows "?".
    char pct[16];
    if (artsize > 0)
        snprintf(pct, sizeof pct, "%ld", artpos_ * 100 / artsize);
    else
        strcpy(pct, "?");
    out(term_state().SO);
    printf("%s--MORE--(%s%%)", current_charsubst(), pct);
    out(term_state().SE);
    if (switches().erase_screen && switches().can_home_clear) out(term_state().CE);
    fflush(stdout);
}

// While an in-article search renders: whether the page goes on.
static bool innermore() {
    // innersearch is the offset just after the matching line, so lines are rendered until artpos
    // reaches it.
    if (header_state().artpos < pager_state().innersearch) return true;
    if (!pager_state().isrch_reached) {
        pager_state().isrch_reached = true;
        pager_state().isrchline = pager_state().artline;
        pager_state().highlight =
            pager_state().innerlight ? pager_state().innerlight : pager_state().artline - 1;
        if (pager_state().hide_everything) {
            pager_state().topline = std::max(-1, pager_state().artline - switches().gline - 1);
            return false;
        }
    }
    // In a visible search the page goes on for gline lines beyond the match.
    return pager_state().artline < switches().gline + pager_state().isrchline;
}

static void line_done(int old_artline) {
    // Call this after artpos has moved on, since that offset is stored as the start of the next
    // line. topline follows the scrolling: with 24 rows and old_artline 30 it becomes at least 8.
    pager_state().artline = old_artline + 1;
    pager_state().topline = std::max(pager_state().topline, old_artline - term_state().LINES + 2);
    vwtary(pager_state().artline, header_state().artpos);
}

// The next header line at artpos in the header buffer ("\n" past its end).
static const char* header_line() {
    size_t p = static_cast<size_t>(header_state().artpos);
    if (p >= server_state().headbuf.size() ||
        header_state().artpos >= server_state().htype_body_start)
        return strcpy(pager_state().art_buf, "\n");
    size_t e = server_state().headbuf.find('\n', p);
    e = e == std::string::npos ? server_state().headbuf.size() : e + 1;
    // A line too long for the buffer is cut, but artpos below still passes the whole of it, so the
    // rest does not turn up as another header line.
    size_t n = std::min(e - p, sizeof pager_state().art_buf - 2);
    memcpy(pager_state().art_buf, server_state().headbuf.data() + p, n);
    pager_state().art_buf[n] = 0;
    header_state().artpos = static_cast<long>(e);
    return pager_state().art_buf;
}

// The notes-style heading at the body start: "#", a capital and ":".
static bool notes_heading(const char* line) {
    return line[0] == '#' && line[1] >= 'A' && line[1] <= 'Z' && line[2] == ':';
}

// Hides the heading and the line after it (and one more when that one has
// a "!"); the body starts after them from now on.
static void skip_notes_heading() {
    char skip[1025];
    // The heading itself has been read by the caller, so this reads the line after it.
    if (readart(skip, 1024)) {
        skip[1023] = 0;
        if (strchr(skip, '!')) readart(skip, 1024);
    }
    // Moving the body start keeps later seeks from landing on the heading. do_article restores it
    // from fetched_body_start when hiding is off.
    server_state().htype_body_start = header_state().artpos = nntp_tellart();
    pager_state().alinebeg = header_state().artpos;
    vwtary(pager_state().artline, header_state().artpos);
}

// Back to the page position a pager command asked for.
static void seek_to_page() {
    parseheader(reader_state().art);
    mime_from_header();
    // Offsets may be stored negative as a page-end mark, see end_of_page, so the sign is dropped
    // before seeking.
    header_state().artpos = pager_state().firstpage ? 0 : std::labs(vrdary(pager_state().artline));
    // A page that starts inside the header takes its lines from headbuf. The body reader is still
    // placed at the body start, ready for when the header ends.
    if (header_state().artpos < server_state().htype_body_start) {
        header_state().in_header = SOME_LINE;
        pager_state().notes_subject = false;
        nntp_seekart(server_state().htype_body_start);
    } else {
        header_state().in_header = PAST_HEADER;
        nntp_seekart(header_state().artpos);
    }
    pager_state().do_fseek = false;
    // restart points into a line read earlier, which has nothing to do with the new position.
    pager_state().restart = nullptr;
}

// One line of the header; `n` counts the screen lines used.
static void page_header_line(const char* text, int& n, int old, bool showing) {
    // a continuation line goes with the line it continues
    static int kind = SOME_LINE;
    static bool hidden = false;
    if (*text == '\n' || !*text) {
        // the empty line ends the header
        header_state().in_header = PAST_HEADER;
        header_state().artpos = server_state().htype_body_start;
        // once moved, the body start is past the heading already
        pager_state().notes_pending =
            pager_state().notes_subject && pager_state().do_hiding &&
            server_state().htype_body_start == server_state().fetched_body_start;
        n += finish_tree(n - 1, showing);
        if (showing) putchar('\n');
        n++;
        line_done(old);
        return;
    }
    std::string hl = text;
    if (hl[0] != ' ' && hl[0] != '\t') {
        const char* colon = strchr(hl.c_str(), ':');
        kind = colon ? set_line_type(hl.c_str(), colon) : SOME_LINE;
        // The rules run in order and later ones overrule: the HT_HIDE flag, the magic rules, the
        // hide pattern, and last the Subject line, which is shown in any case.
        hidden = pager_state().do_hiding && (htype[kind].flags & HT_HIDE);
        bool shown = show_header_line(hl, kind);
        // the magic Newsgroups rule decides both ways: a
        // cross-posting is shown
        if (kind == NGS_LINE && (htype[kind].flags & HT_MAGIC))
            hidden = pager_state().do_hiding && !shown;
        else if (!shown)
            hidden = true;
        if (pager_state().have_hide && pager_state().do_hiding &&
            execute(&pager_state().hide_compex, text))
            hidden = true;
        if (kind == SUBJ_LINE) {
            hidden = false;
            std::string subj = hl.substr(0, hl.find('\n'));
            // The notes mark is looked for near the end only: a subject of 40 characters is
            // searched from 30 on.
            size_t tail = subj.size() > 10 ? subj.size() - 10 : 0;
            pager_state().notes_subject = subj.find(" - (nf", tail) != std::string::npos;
        }
    }
    if (hidden) {
        // A hidden line uses no row. artline stays, and the offset recorded for it moves past the
        // hidden text.
        vwtary(pager_state().artline, header_state().artpos);
        return;
    }
    n += tree_puts(hl.c_str(), n - 1, kind == SUBJ_LINE, showing);
    line_done(old);
}

// One line of the body; false when the article went to the MIME viewer.
static bool page_body_line(const char* text, bool fresh, long linepos, int& n, int old,
                           bool showing) {
    // Asked once, at the first body line, and cleared whether or not that line is a heading.
    if (pager_state().notes_pending) {
        pager_state().notes_pending = false;
        if (fresh && notes_heading(text)) {
            skip_notes_heading();
            return true;
        }
    }
    // fresh limits the pattern to whole lines, so the rest of a long line is not matched as if it
    // began there.
    if (fresh && pager_state().have_hide && pager_state().do_hiding &&
        execute(&pager_state().hide_compex, text)) {
        header_state().artpos = nntp_tellart();
        vwtary(pager_state().artline, header_state().artpos);
        return true;
    }
    // mime_offered keeps the number of the article already asked about. Without it a "no" would
    // bring the same question again at the next body line.
    if (pager_state().mime_article && pager_state().do_hiding &&
        pager_state().mime_offered != reader_state().art) {
        pager_state().mime_offered = reader_state().art;
        if (display_mime() == 0) return false;
    }
    if (showing && switches().erase_screen && switches().can_home_clear) out(term_state().CE);
    bool lit = pager_state().artline == pager_state().highlight;
    if (lit && showing) {
        out(switches().marking == 1 ? term_state().SO : term_state().US);
        // An empty line gets a blank, as there would be nothing to carry the highlight.
        if (*text == '\n' || !*text) putchar(' ');
    }
    // The matching line is still drawn; it becomes the last one of its page.
    bool stop = fresh && pager_state().have_page && execute(&pager_state().page_compex, text);
    bool page_ends = false;
    pager_state().restart = render_body_line(text, showing, page_ends);
    if (lit) {
        if (showing) out(switches().marking == 1 ? term_state().SE : term_state().UE);
        pager_state().highlight = -1;
        page_ends = false;
    }
    pager_state().last_ends_page = *text == '\f' || stop;
    // If the line is not finished, artpos points inside it: text starting at offset 5000 with 80
    // characters drawn gives 5080. Otherwise the reader's own position is the start of the next
    // line.
    header_state().artpos =
        pager_state().restart ? linepos + (pager_state().restart - text) : nntp_tellart();
    n++;
    line_done(old);
    // Far above the row limits, so show_page stops. end_of_page knows by this value that the text
    // ended the page, not the screen.
    if (page_ends || stop) n = 32700;
    return true;
}

// Shows one page; false when the article ends here (interrupted, or handed
// to the MIME viewer).
static bool show_page(int& n, bool showing, char oldmode) {
    int limit = pager_state().firstpage ? term_state().initlines
                : pager_state().special ? pager_state().slines
                                        : term_state().LINES;
    bool searching = pager_state().innersearch > 0;
    pager_state().isrch_reached = false;
    for (;;) {
        // The limit counts in the body only, so a header is drawn to its end even if it is longer
        // than the page.
        if (!header_state().in_header && (searching ? !innermore() : n >= limit)) break;
        // An interrupt ends the article, not just the page. The settings a key left for the next
        // page are cleared so that they do not affect the following article.
        if (int_count) {
            putchar('\n');
            int_count = 0;
            reader_state().mode = oldmode;
            pager_state().special = false;
            pager_state().hide_everything = 0;
            pager_state().innersearch = 0;
            nntp_finishbody(1);
            return false;
        }
        // A non-null restart means the last text line is only partly shown, and its rest is drawn
        // before another line is read.
        bool fresh = pager_state().restart == nullptr;
        const char* text = pager_state().restart;
        long linepos = header_state().artpos;
        if (!text) {
            if (header_state().in_header)
                text = header_line();
            else {
                if (!readart(pager_state().art_buf, 1024)) break;
                pager_state().art_buf[1023] = 0;
                text = pager_state().art_buf;
            }
        }
        // Text and offset of the last line drawn are kept for overlap, which may show that line
        // again at the top of the next page.
        pager_state().blinebeg = text;
        pager_state().alinebeg = linepos;
        int old = pager_state().artline;
        if (header_state().in_header)
            page_header_line(text, n, old, showing);
        else if (!page_body_line(text, fresh, linepos, n, old, showing))
            return false;
    }
    return true;
}

// The key typed at the --MORE-- prompt goes to `line`.
static void read_pager_key(CommandLine& line) {
    reader_state().mode = 'p';
    // Cleared first, so that a value left by an earlier call is not taken for a failure of getcmd.
    errno = 0;
    getcmd(line);
    // If reading fails a key is made up: 'q' after an interrupt or on a screen of more than 99
    // rows, else a form feed, which page_switch takes as a redraw.
    if (errno) line.text[0] = term_state().LINES > 99 || int_count ? 'q' : '\f';
    putchar('\r');
    out(switches().erase_screen && switches().can_home_clear ? term_state().CD : term_state().CE);
    putchar('\r');
    fflush(stdout);
}

// The prompt after a page; false at the end of the article.
static bool end_of_page(CommandLine& line, int n) {
    // The negative offset marks the last line as one that ended its page early. back_page stops at
    // such a mark, and code that seeks by these offsets takes labs first.
    if (n >= 32700)
        vwtary(pager_state().artline - 1, -std::labs(vrdary(pager_state().artline - 1)));
    pager_state().special = false;
    pager_state().firstpage = false;
    pager_state().highlight = -1;
    long artsize = nntp_artsize();
    // The article is over only if no part of a line is left and the size is known. With a negative
    // size the prompt is shown even at the end.
    if (!pager_state().restart && artsize >= 0 && header_state().artpos >= artsize) return false;
    more_prompt(header_state().artpos, artsize);
    eat_typeahead();
    if (read_marks_state().checkcount >= switches().docheckwhen && n == term_state().LINES &&
        (pager_state().artline > 40 ||
         read_marks_state().checkcount >= switches().docheckwhen + 10)) {
        read_marks_state().checkcount = 0;
        checkpoint_rc();
    }
    cache_until_key();
    // The size may have become known while waiting for the key, so the "?" in the prompt is
    // replaced by a percentage.
    if (artsize < 0 && nntp_artsize() >= 0) {
        putchar('\r');
        more_prompt(header_state().artpos, nntp_artsize());
    }
    read_pager_key(line);
    return true;
}

// The pager keys; the result of do_article, or -1 for the next page.
static int pager_command(CommandLine& line) {
    for (;;) {
        read_marks_state().output_chase_phrase = true;
        int r = page_switch(line);
        // A handler that returns pg_prompt may have written over the prompt, so it is shown again
        // and another key is read, without drawing a page.
        if (r == pg_prompt) {
            more_prompt(header_state().artpos, nntp_artsize());
            eat_typeahead();
            read_pager_key(line);
            continue;
        }
        if (r == pg_leave) return 1;
        if (r == pg_quit) return 3;
        return -1;
    }
}

// Returns 0 when the article ended, was interrupted, went to the viewer or had no header to parse,
// 1 when a key left the pager and 3 for 'q'. The mode found on entry is put back whenever paging
// stops.
int do_article(CommandLine& line) {
    char oldmode = reader_state().mode;
    // all lines shown: the heading a hiding page skipped is body again
    if (!pager_state().do_hiding)
        server_state().htype_body_start = server_state().fetched_body_start;
    // The doubled percent signs survive as %s, because the result is itself a format that gets
    // filled in later.
    snprintf(pager_state().art_prompt, sizeof pager_state().art_prompt,
             "%%sEnd of article %ld (of %ld) %%s-- what next? [%%s]",
             static_cast<long>(reader_state().art), static_cast<long>(active_state().lastart));
    group_loop().prompt = pager_state().art_prompt;
    int_count = 0;
    pager_state().firstpage = pager_state().topline < 0;
    if (pager_state().firstpage) {
        if (!parseheader(reader_state().art)) return 0;
        nntp_seekart(server_state().htype_body_start);
    }
    mime_from_header();
    if (pager_state().mime_offered != reader_state().art) pager_state().mime_offered = 0;
    for (;;) {
        if (pager_state().do_fseek) seek_to_page();
        // Counting from 1 leaves a row for the prompt: on 24 rows the page stops after 23 lines.
        int n = 1;
        bool showing = !pager_state().hide_everything;
        if (pager_state().firstpage) {
            n = put_header(first_line(), showing) + 1;
            header_state().in_header = SOME_LINE;
            pager_state().notes_subject = false;
            thread_state().forcelast = false;
            pager_state().restart = nullptr;
            pager_state().artline = 0;
            header_state().artpos = 0;
            vwtary(0, 0);
        }
        bool more = show_page(n, showing, oldmode);
        if (more) {
            pager_state().innersearch = 0;
            if (pager_state().hide_everything) {
                // A hidden page has no prompt. The stored key is run in its place, and the form
                // feed set by inner_search redraws the page so that the match is seen.
                line.text[0] = pager_state().hide_everything;
                pager_state().hide_everything = 0;
            } else
                more = end_of_page(line, n);
        }
        if (!more) {
            reader_state().mode = oldmode;
            return 0;
        }
        int r = pager_command(line);
        if (r >= 0) {
            reader_state().mode = oldmode;
            return r;
        }
    }
}

// ------------------------------------------------------------ pager keys

static void redraw() {
    clear_screen();
    putchar('\r');
    fflush(stdout);
    pager_state().do_fseek = true;
    // seek_to_page looks up the offset of artline, so setting it to the top line makes the same
    // page come again.
    pager_state().artline = pager_state().topline < 0 ? 0 : pager_state().topline;
    pager_state().firstpage = pager_state().topline < 0;
}

static void next_screen() {
    if (switches().erase_screen) {
        if (switches().can_home_clear) {
            home_cursor();
            out(term_state().CD);
        } else
            out(term_state().CL);
        putchar('\r');
        fflush(stdout);
    } else {
        // Without erasing, the new lines scroll in below the old ones, and slines is what limits
        // them.
        pager_state().special = true;
        pager_state().slines = term_state().LINES;
    }
}

// After a next page or half page: the last line shown comes again as the
// top line of the new page.
static void overlap(char key) {
    // After a page ended by a form feed or the stop pattern, the next one starts with new text.
    if (pager_state().last_ends_page || !pager_state().blinebeg) return;
    // On an erased screen the last line has to be drawn again. When scrolling without marking it
    // is still visible, so one line less is shown, 23 instead of 24.
    if (!pager_state().special ||
        (switches().marking && (key != 'd' || (switches().marking_areas & 1)))) {
        pager_state().restart = pager_state().blinebeg;
        // artline and artpos step back together with restart, since the next offset is worked out
        // from artpos. When scrolling, the cursor also goes up so that the line is drawn over
        // itself.
        pager_state().artline--;
        header_state().artpos = pager_state().alinebeg;
        if (pager_state().special) out(term_state().UP);
        if (switches().marking) pager_state().highlight = pager_state().artline;
    } else
        pager_state().slines--;
}

void back_page(int target) {
    pager_state().do_fseek = true;
    if (switches().marking && (switches().marking_areas & 2))
        pager_state().highlight = pager_state().topline;
    int l = pager_state().topline;
    if (l >= 0)
        while (l >= 0 && l > target && vrdary(l - 1) >= 0)
            l--;
    pager_state().topline = l;
    pager_state().artline = l < 0 ? 0 : l;
    pager_state().firstpage = pager_state().topline < 0;
}

static int back_page_key(int target) {
    if (switches().can_home_clear) {
        home_cursor();
        out(term_state().CD);
    } else
        out(term_state().CL);
    putchar('\r');
    back_page(target);
    return pg_next_page;
}

// B: the line above the screen comes in at the top and the rest moves
// down one, when the terminal can insert a line there
static int back_line() {
    if (pager_state().topline < 0) return pg_prompt;
    long above = std::labs(vrdary(pager_state().topline - 1));
    // a header line above is shown as the header is, which only a redraw does
    if (term_state().IL.empty() || term_state().HO.empty() ||
        above < server_state().htype_body_start)
        return back_page_key(pager_state().topline - 1);
    home_cursor();
    out(term_state().IL);
    putchar('\r');
    // Offsets of earlier lines are still on record, so the line can be read again directly.
    nntp_seekart(above);
    if (readart(pager_state().art_buf, 1024)) {
        pager_state().art_buf[1023] = 0;
        bool page_ends = false;
        // one screen line: the rest of a longer line is below already
        render_body_line(pager_state().art_buf, true, page_ends);
    }
    pager_state().topline--;
    pager_state().artline--;
    // the bottom line went off the screen: the one now last is what the
    // next page shows again
    long last = vrdary(pager_state().artline - 1);
    pager_state().alinebeg = std::labs(last);
    nntp_seekart(pager_state().alinebeg);
    // Reading the line above overwrote art_buf, so the line now last is read again. Clearing the
    // pointer first means that overlap does nothing if that read fails.
    pager_state().blinebeg = nullptr;
    if (readart(pager_state().art_buf, 1024)) {
        pager_state().art_buf[1023] = 0;
        pager_state().blinebeg = pager_state().art_buf;
    }
    // Worked out anew for the line now at the bottom, from its page-end mark or its form feed.
    pager_state().last_ends_page =
        last < 0 || (pager_state().blinebeg && *pager_state().blinebeg == '\f');
    pager_state().restart = nullptr;
    // The line pushed off the bottom must open the unseen text again, so both artpos and the
    // reader return to its start.
    header_state().artpos = std::labs(vrdary(pager_state().artline));
    nntp_seekart(header_state().artpos);
    goto_line(1, term_state().LINES - 1);
    out(term_state().CE);
    putchar('\r');
    fflush(stdout);
    return pg_prompt;
}

// Looks for the compiled pattern in the body text. A match beyond what is shown starts a hidden
// rendering to find its line number; one already on the screen is highlighted by a redraw.
static int inner_search(const CommandLine& command) {
    if (!pager_state().have_gcompex) {
        fputs("(Not found)", stdout);
        return pg_prompt;
    }
    if (switches().gline < 0 || switches().gline > term_state().LINES - 2)
        switches().gline = term_state().LINES - 2;
    // The first line below the row where matches are placed, so that repeating the search does not
    // find the same match. Tab, or a line not yet shown, starts at the unseen text instead.
    int l = switches().gline + pager_state().topline + 1;
    long start = command.key() == '\t' || l >= pager_state().artline ? header_state().artpos
                                                                     : std::labs(vrdary(l));
    if (start < server_state().htype_body_start) start = server_state().htype_body_start;
    nntp_seekart(start);
    char line[1025];
    for (;;) {
        if (!readart(line, 1024)) {
            // The search moved the reader, so it is put back, or the next page would start at the
            // wrong place.
            nntp_seekart(header_state().artpos);
            fputs("(Not found)", stdout);
            fflush(stdout);
            return pg_prompt;
        }
        line[1023] = 0;
        if (execute(&pager_state().gcompex, line)) break;
    }
    pager_state().innersearch = nntp_tellart();
    pager_state().innerlight = 0;
    if (pager_state().innersearch > header_state().artpos) {
        pager_state().do_fseek = true;
        pager_state().hide_everything = '\f';
        return pg_next_page;
    }
    // k stops at the first line starting at or after the end of the match, so k - 1 is the match's
    // line. With starts at 100, 150 and 200 and innersearch 200, the line at 150 is lit.
    int k = pager_state().topline + 1;
    while (k < pager_state().artline && std::labs(vrdary(k)) < pager_state().innersearch)
        k++;
    pager_state().highlight = k - 1;
    pager_state().topline = std::max(-1, pager_state().highlight - switches().gline);
    pager_state().innersearch = 0;
    nntp_seekart(header_state().artpos);
    redraw();
    return pg_next_page;
}

static bool set_gcompex(const char* pat) {
    free_compex(&pager_state().gcompex);
    init_compex(&pager_state().gcompex);
    // Cleared before compiling, so after a faulty pattern 'G' answers "(Not found)" and does not
    // use a half-built one.
    pager_state().have_gcompex = false;
    if (const char* err = compile(&pager_state().gcompex, pat, true, true)) {
        printf("\n%s\n", err);
        return false;
    }
    pager_state().have_gcompex = true;
    return true;
}

// Tab: the next line that does not begin like the last non-empty line shown.
static int tab_search(const CommandLine& command) {
    switches().gline = 3;
    char first = '\n';
    char line[1025];
    // Goes up from the last line shown, staying within this page and the body, until a line is not
    // empty.
    for (int l = pager_state().artline - 1; l > pager_state().topline && l >= 0; l--) {
        long off = std::labs(vrdary(l));
        if (off < server_state().htype_body_start) break;
        nntp_seekart(off);
        if (!readart(line, 1024)) break;
        if (line[0] != '\n') {
            first = line[0];
            break;
        }
    }
    nntp_seekart(header_state().artpos);
    char pat[16];
    // A last line that begins with '>' gives "^[^>\n]", which finds the next line starting with
    // neither '>' nor a newline. If no such line was found, only empty lines are passed over.
    snprintf(pat, sizeof pat, "^[^%c\n]", first);
    if (!set_gcompex(pat)) return pg_prompt;
    return inner_search(command);
}

static int leave_pager(CommandLine&, unsigned char c) {
    // Decryption, rereading and showing hidden lines hold for one article, so they are reset on
    // the way out.
    pager_state().rotate = false;
    thread_state().reread = false;
    pager_state().do_hiding = true;
    nntp_finishbody(1);
    // the keys that read an argument line get the prompt to type it after
    if (!strchr("nNpP\016\020", c) && strchr("wWsSe:!&|/?123456789.", c)) show_prompt();
    return pg_leave;
}

static int page_next_screen(CommandLine&, unsigned char c) {
    next_screen();
    overlap(static_cast<char>(c));
    return pg_next_page;
}

// 'd' half a screen on, 'x' the same decrypted
static int page_half_screen(CommandLine&, unsigned char c) {
    // 'x' only switches decryption on, so pressing it again goes on decrypted; 'X' is the key that
    // toggles.
    if (c == 'x') pager_state().rotate = true;
    pager_state().special = true;
    // On 24 rows this is 13, and as the count starts at 1 that allows 12 lines before overlap
    // takes its share.
    pager_state().slines = term_state().LINES / 2 + 1;
    if (term_state().LINES > 2 && (term_state().LINES & 1) &&
        pager_state().artline % (term_state().LINES - 2) >= term_state().LINES / 2 - 1)
        pager_state().slines++;
    overlap('d');
    return pg_next_page;
}

static int page_one_line(CommandLine&, unsigned char) {
    pager_state().special = true;
    // With the count starting at 1, a limit of 2 lets one line through.
    pager_state().slines = 2;
    return pg_next_page;
}

static int page_redraw(CommandLine&, unsigned char) {
    redraw();
    return pg_next_page;
}

static int page_rotate(CommandLine&, unsigned char) {
    pager_state().rotate = !pager_state().rotate;
    redraw();
    return pg_next_page;
}

// 'g': the pattern typed after it, searched for on the pages ahead
static int page_grep(CommandLine& line, unsigned char) {
    if (!finish_command(line, false)) return pg_prompt;
    // text[0] is the 'g' itself; one blank or tab after it does not belong to the pattern.
    const char* pat = line.text + 1;
    if (*pat == ' ' || *pat == '\t') pat++;
    if (!set_gcompex(pat)) return pg_prompt;
    putchar('\r');
    out(term_state().CE);
    putchar('\r');
    return inner_search(line);
}

static int page_subject_line(CommandLine& line, unsigned char) {
    switches().gline = 3;
    // inner_search starts no earlier than the body, so this finds Subject lines inside the text,
    // as in a digest, and not the article's own.
    if (!set_gcompex("^Subject:")) return pg_prompt;
    return inner_search(line);
}

// '_': "_C" turns to the next character set, the other pairs leave
static int page_double_key(CommandLine& line, unsigned char c) {
    if (!finish_dblchar(line)) return pg_prompt;
    if ((line.text[1] & 0177) == 'C') {
        advance_charsubst();
        redraw();
        return pg_next_page;
    }
    return leave_pager(line, c);
}

static int page_help(CommandLine&, unsigned char) {
    int k = help_page();
    // A key typed to leave the help is pushed back and read as the next pager command.
    if (k > 0) pushchar(static_cast<char>(k));
    return pg_prompt;
}

static int page_scan_help(CommandLine&, unsigned char) {
    sh_main();
    return pg_prompt;
}

static int page_tree(CommandLine&, unsigned char) {
    term_state().page_line = 1;
    entire_tree(thread_state().curr_artp);
    return pg_prompt;
}

static int page_escape(CommandLine& line, unsigned char) {
    escapade(line);
    return pg_prompt;
}

static int page_quit(CommandLine&, unsigned char) {
    pager_state().do_hiding = true;
    nntp_finishbody(1);
    return pg_quit;
}

// the keys that leave the article read
static int page_leave_read(CommandLine& line, unsigned char c) {
    mark_as_read();
    return leave_pager(line, c);
}

// NUL and DEL stand for 'n'
static int page_next_article(CommandLine& line, unsigned char) {
    // The key is replaced in the line itself, because do_article returns to a caller that shares
    // that line.
    line.text[0] = 'n';
    mark_as_read();
    return leave_pager(line, 'n');
}

static int page_unknown(CommandLine&, unsigned char) {
    fputs("Type h for help.\n", stdout);
    settle_down();
    return pg_prompt;
}

// Ties a string of keys to one handler. The handler returns a pg_ value that tells pager_command
// whether to prompt again, draw a page, leave or quit.
struct PageCommand {
    const char* keys;
    int (*run)(CommandLine& line, unsigned char key);
};

// The rows are entered in order, so a key listed twice would get the later handler. A key in no
// row ends in page_unknown.
static const PageCommand page_commands[] = {
    {" y", page_next_screen},
    {"xd\004", page_half_screen},
    {"\n", page_one_line},
    {"b\002\010",
     [](CommandLine&, unsigned char) -> int {
         // On 24 rows this goes 22 lines up, so the old top line comes again as the last of the 23
         // lines shown.
         return back_page_key(pager_state().topline - term_state().LINES + 2);
     }},
    {"B", [](CommandLine&, unsigned char) -> int { return back_line(); }},
    {"\fl", page_redraw},
    {"X", page_rotate},
    {"g", page_grep},
    {"G", [](CommandLine& line, unsigned char) -> int { return inner_search(line); }},
    {"\007", page_subject_line},
    {"\t", [](CommandLine& line, unsigned char) -> int { return tab_search(line); }},
    {"_", page_double_key},
    {"h", page_help},
    {"H", page_scan_help},
    {"t", page_tree},
    {"!", page_escape},
    {"q", page_quit},
    {"\177", page_next_article},
    {"\016JKNSWeknsuw|", page_leave_read},
    // the article level's keys: they leave the article as it is
    {"\005\006\013\020\022\026\030\036\"'#$&()+,-./123456789:;<=>?ACEFMPQRTUVYZ[]^cfjmprvz{}",
     leave_pager},
};

int page_switch(CommandLine& line) {
    static const auto by_key = [] {
        std::array<int (*)(CommandLine&, unsigned char), 128> t{};
        for (const PageCommand& c : page_commands)
            for (const char* k = c.keys; *k; k++)
                t[static_cast<unsigned char>(*k)] = c.run;
        // NUL ends the key strings and so cannot be listed in them; its entry is set by hand.
        t[0] = page_next_article;
        return t;
    }();
    unsigned char c = static_cast<unsigned char>(line.key());
    // The table has 128 entries, so larger bytes must be turned away before the lookup.
    if (c >= 128) {
        fputs("Type h for help.\n", stdout);
        eat_typeahead();
        return pg_prompt;
    }
    auto run = by_key[c];
    return run ? run(line, c) : page_unknown(line, c);
}

} // namespace vonk
