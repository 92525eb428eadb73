// The article pager: page loop, header display rules, body rendering and
// the --MORE-- prompt's keys.
#include "art.h"

#include "artio.h"
#include "bits.h"
#include "cache.h"
#include "charsubst.h"
#include "cmpr.h"
#include "final.h"
#include "head.h"
#include "intrp.h"
#include "ng.h"
#include "ngdata.h"
#include "nntp.h"
#include "rcstuff.h"
#include "rthread.h"
#include "rttree.h"
#include "ruv.h"
#include "sw.h"
#include "term.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace vonk {

int artline = 0, topline = -1;
bool do_hiding = true, rotate = false, do_fseek = false;
static bool underlining = false;
static bool mime_article = false;
static char art_prompt[256];

static void out(const std::string& s) {
    if (!s.empty()) tputs_str(s);
}

// Header text goes out with every control character as a blank.
static int put_header(const std::string& line) {
    int col = 0, lines = 1;
    for (unsigned char c : line) {
        if (c == '\n') break;
        if (c < ' ' || c == 127 || (c >= 0x80 && c < 0xa0)) c = ' ';
        if (col >= COLS) {
            putchar('\n');
            col = 0;
            lines++;
        }
        putchar(c);
        col++;
    }
    putchar('\n');
    return lines;
}

static void caret(unsigned char c, bool showing) {
    if (!showing) return;
    putchar('^');
    putchar(((c & 0x7f) + 64) & 0x7f);
}

const char* render_body_line(const char* line, bool showing, bool& page_ends) {
    int col = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(line);
    for (; col < COLS; s++) {
        unsigned char c = *s;
        if (!c || c == '\n') {
            if (underlining) {
                if (showing) out(UE);
                underlining = false;
            }
            if (showing) putchar('\n');
            return nullptr;
        }
        if (c == '\t') {
            int to = (col / 8 + 1) * 8;
            if (showing)
                for (int i = col; i < to && i < COLS; i++)
                    putchar(' ');
            col = to;
            continue;
        }
        if (c == '\f') {
            if (col && col + 2 > COLS) break;
            caret(c, showing);
            if (reinterpret_cast<const char*>(s) == line) page_ends = true;
            col += 2;
            continue;
        }
        if (c == '_' && s[1] == '\b') {
            if (showing && !underlining) out(US);
            underlining = true;
            s++;
            continue;
        }
        // C1 controls, as bytes or as their UTF-8 form, never reach the
        // terminal: they could drive it
        bool c1 = c >= 0x80 && c < 0xa0;
        bool c1_utf8 = c == 0xc2 && s[1] >= 0x80 && s[1] < 0xa0;
        if (c >= ' ' && c != 127 && !c1 && !c1_utf8) {
            if (underlining) {
                if (showing) out(UE);
                underlining = false;
            }
            if (rotate && !in_header && ((c | 32) >= 'a' && (c | 32) <= 'z')) {
                unsigned char r = (c & 31) <= 13 ? c + 13 : c - 13;
                if (showing) putchar(r);
                col++;
                continue;
            }
            int used = putsubstchar(c, COLS - col, showing);
            // at the start of a line it is written anyway: wrapping would
            // never get past it on a narrow terminal
            if (used < 0 && !col) used = std::max(1, putsubstchar(c, 8, showing));
            if (used < 0) {
                col += -used - 1;
                break;
            }
            col += used;
            continue;
        }
        if (dont_filter_control && !c1_utf8) {
            if (showing) putchar(c);
            col++;
            continue;
        }
        if (c == '\r' && s[1] == '\n') continue;
        if (col && col + 2 > COLS) break;
        if (c1_utf8) {
            s++;
            c = *s;
        }
        caret(c, showing);
        col += 2;
    }
    if (*s == '\n' || !*s) {
        // an exactly full line ends here
        if (showing && !(AM && !XN)) putchar('\n');
        return nullptr;
    }
    if (showing && !(AM && !XN && col >= COLS)) putchar('\n');
    return reinterpret_cast<const char*>(s);
}

// The first line: group, moderation note, number and the counts.
static std::string first_line() {
    const char* fl = getval("FIRSTLINE", nullptr);
    char b[1024];
    if (fl && *fl) {
        interp(b, sizeof b, fl);
        return b;
    }
    snprintf(b, sizeof b, "%s%s #%ld", ngname.c_str(), moderated.c_str(), static_cast<long>(art));
    std::string s = b;
    uint16_t fl_art = flags_of(art);
    bool unread = !(fl_art & af_read);
    long more = toread[ng] - (unread ? 1 : 0);
    if (selected_only) {
        long sel = selected_count - (unread && (fl_art & af_sel) ? 1 : 0);
        long rest = toread[ng] - selected_count - (unread && !(fl_art & af_sel) ? 1 : 0);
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
    if (!(htype[kind].flags & HT_MAGIC)) return true;
    const char* colon = strchr(line.c_str(), ':');
    if (!colon) return true;
    std::string value = colon[1] == ' ' ? colon + 2 : colon + 1;
    std::string name(line.c_str(), static_cast<size_t>(colon - line.c_str()) + 1);
    switch (kind) {
    case NGS_LINE: {
        std::string v = value;
        if (!v.empty() && v.back() == '\n') v.pop_back();
        return v.find(',') != std::string::npos || v != ngname;
    }
    case DATE_LINE:
        if (do_hiding) {
            article_rec* a = article_ptr(art);
            if (a && a->date != -1 && a->date) {
                time_t t = a->date;
                char d[1019];
                strftime(d, sizeof d, getval("LOCALTIMEFMT", "%a %b %d %X %Z %Y"), localtime(&t));
                line = name + " " + d + "\n";
            }
        }
        return true;
    case FROM_LINE:
        if (do_hiding) {
            std::string n = extract_name(value);
            if (!n.empty()) line = name + " " + n + "\n";
        }
        return true;
    default:
        break;
    }
    if (!strncasecmp(name.c_str(), "Expires:", 8)) return line.size() > 9;
    if (!mime_article && !strncasecmp(name.c_str(), "Content-Type:", 13))
        mime_article = nontext(value.c_str());
    else if (!mime_article && !strncasecmp(name.c_str(), "Content-Transfer-Encoding:", 26))
        mime_article = nonprint(value.c_str());
    return true;
}

static void more_prompt(long artpos, long artsize) {
    char pct[16];
    if (artsize > 0)
        snprintf(pct, sizeof pct, "%ld", artpos * 100 / artsize);
    else
        strcpy(pct, "?");
    out(SO);
    printf("%s--MORE--(%s%%)", current_charsubst(), pct);
    out(SE);
    fflush(stdout);
}

int do_article() {
    char oldmode = mode;
    mime_article = false;
    art_encoding = 'p';
    snprintf(art_prompt, sizeof art_prompt, "%%sEnd of article %ld (of %ld) %%s-- what next? [%%s]",
             static_cast<long>(art), static_cast<long>(lastart));
    prompt = art_prompt;
    int_count = 0;
    bool firstpage = topline < 0;
    if (!parseheader(art)) return 0;
    size_t hpos = 0;
    bool header = true;
    const char* restart = nullptr;
    static char line_buf[1025];
    for (;;) {
        int n;
        int limit = firstpage ? initlines : LINES;
        if (firstpage) {
            n = put_header(first_line()) + 1;
            artline = 0;
        } else
            n = 1;
        bool page_ends = false;
        while (header || n < limit) {
            if (int_count) {
                putchar('\n');
                int_count = 0;
                mode = oldmode;
                nntp_finishbody(1);
                return 0;
            }
            if (header) {
                std::string hl;
                if (hpos < headbuf.size()) {
                    size_t e = headbuf.find('\n', hpos);
                    e = e == std::string::npos ? headbuf.size() : e + 1;
                    hl = headbuf.substr(hpos, e - hpos);
                    hpos = e;
                }
                // the empty line, or the end of a header without one
                if (hl.empty() || hl == "\n") {
                    header = false;
                    in_header = PAST_HEADER;
                    if (firstpage) {
                        n += finish_tree(n - 1);
                        putchar('\n');
                        n++;
                    }
                    continue;
                }
                bool cont = hl[0] == ' ' || hl[0] == '\t';
                static int kind = SOME_LINE;
                static bool hidden = false;
                if (!cont) {
                    const char* colon = strchr(hl.c_str(), ':');
                    kind = colon ? set_line_type(hl.c_str(), colon) : SOME_LINE;
                    hidden = do_hiding && (htype[kind].flags & HT_HIDE);
                    bool shown = show_header_line(hl, kind);
                    // the magic Newsgroups rule decides both ways: a
                    // cross-posting is shown
                    if (kind == NGS_LINE && (htype[kind].flags & HT_MAGIC))
                        hidden = do_hiding && !shown;
                    else if (!shown)
                        hidden = true;
                    if (kind == SUBJ_LINE) hidden = false;
                }
                if (hidden || !firstpage) continue;
                artline++;
                n += tree_puts(hl.c_str(), n - 1, kind == SUBJ_LINE);
                continue;
            }
            const char* text = restart;
            if (!text) {
                if (!readart(line_buf, sizeof line_buf - 1)) break;
                line_buf[sizeof line_buf - 1] = 0;
                text = line_buf;
            }
            restart = render_body_line(text, true, page_ends);
            artline++;
            n++;
            if (page_ends && !restart) break;
        }
        firstpage = false;
        long artpos = nntp_tellart();
        long artsize = nntp_artsize();
        if (!restart && artsize >= 0 && artpos >= artsize) {
            mode = oldmode;
            return 0;
        }
        more_prompt(artpos, artsize);
        if (checkcount >= docheckwhen && n >= LINES &&
            (artline > 40 || checkcount >= docheckwhen + 10)) {
            checkcount = 0;
            if (later.checkpoint_rc) later.checkpoint_rc();
        }
        eat_typeahead();
        if (later.cache_until_key) later.cache_until_key();
        mode = 'p';
        getcmd(buf);
        putchar('\r');
        out(CE);
        fflush(stdout);
        for (;;) {
            int r = page_switch();
            if (r == 1) {
                more_prompt(artpos, artsize);
                mode = 'p';
                getcmd(buf);
                putchar('\r');
                out(CE);
                continue;
            }
            if (r == 2) {
                mode = oldmode;
                return 1;
            }
            if (r == 3) {
                mode = oldmode;
                return 3;
            }
            break;
        }
        if (erase_screen && can_home_clear)
            home_cursor();
        else
            out(CL);
        out(CD);
    }
}

int page_switch() {
    unsigned char c = static_cast<unsigned char>(*buf);
    if (c >= 128) {
        fputs("Type h for help.\n", stdout);
        eat_typeahead();
        return 1;
    }
    switch (c) {
    case ' ':
    case 'y':
        return 0;
    case 'q':
        do_hiding = true;
        nntp_finishbody(1);
        return 3;
    case 0:
    case 127:
        *buf = 'n';
        [[fallthrough]];
    case 'n':
    case 'N':
    case 'k':
    case 'K':
    case 14:
    case 'J':
    case 's':
    case 'S':
    case 'w':
    case 'W':
    case 'e':
    case 'u':
    case '|':
        mark_as_read();
        [[fallthrough]];
    default:
        break;
    }
    if (strchr("\005\006\013\020\022\026\030\036\"'#$&()+,-./"
               "123456789:;<=>?ACEFMPQRTUVYZ[]^cfjmprvz{}",
               c) &&
        c) {
        rotate = false;
        reread = false;
        do_hiding = true;
        nntp_finishbody(1);
        return 2;
    }
    if (strchr("\016nNkKJsSwWeu|", c) && c) {
        rotate = false;
        reread = false;
        do_hiding = true;
        nntp_finishbody(1);
        return 2;
    }
    fputs("Type h for help.\n", stdout);
    settle_down();
    return 1;
}

} // namespace vonk
