// Article searches: parsing a search line with its modifiers and commands,
// walking the group in either direction and matching one article.
#include "artsrch.h"

#include "artio.h"
#include "bits.h"
#include "cache.h"
#include "final.h"
#include "head.h"
#include "intrp.h"
#include "kfile.h"
#include "ngdata.h"
#include "ngstuff.h"
#include "nntp.h"
#include "rthread.h"
#include "rtselect.h"
#include "sw.h"
#include "term.h"
#include "util.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace vonk {

// Keeps the scope, header name and read-articles choice of the last pattern search, which a bare
// '/' or '?' takes up again. The header name is held with its trailing colon. Pattern and subject
// searches compile into separate patterns, so neither overwrites the other's.
static ArtSearchState the_art_search;
ArtSearchState& art_search_state() {
    return the_art_search;
}

namespace {

constexpr char ctl_n = 016, ctl_p = 020;

// The form the %/ escape shows: only the scopes it knows.
void publish_search() {
    // Indexed by art_howmuch: 0 to 3 and 6 have a form of their own (6 is shown as 4), while the
    // two body scopes, 4 and 5, are shown as 0.
    static const int shown[] = {0, 1, 2, 3, 0, 0, 4};
    reader_state().art_srch_scope = shown[art_search_state().art_howmuch];
    reader_state().art_srch_doread = art_search_state().art_doread;
    reader_state().art_srchhdr = art_search_state().art_srchhdr_name.empty()
                                     ? std::string()
                                     : art_search_state().art_srchhdr_name.substr(
                                           0, art_search_state().art_srchhdr_name.size() - 1);
}

bool matches(COMPEX* c, const std::string& text) {
    return execute(c, text.c_str()) != nullptr;
}

// The body line by line; scope 4 ends at the signature separator.
bool body_matches(COMPEX* c, art_num n, bool to_signature) {
    if (!artopen(n)) return false;
    char line[1024];
    bool found = false;
    while (readart(line, sizeof line)) {
        // Lines still carry their newline here, so only a line that is exactly the separator ends
        // the search.
        if (to_signature && (!strcmp(line, "--\n") || !strcmp(line, "-- \n"))) break;
        if (execute(c, line)) {
            found = true;
            break;
        }
    }
    // Also reached when the loop stopped early, with part of the body still unread.
    nntp_finishbody(2);
    return found;
}

} // namespace

// Writes a search in the form pattern_search reads back. Pattern ": *foo" with kill_thru 1, scope
// 0 and command "+" gives "/: *foo/I:+"; a plain '/' inside the pattern becomes "\/" so that it
// does not end it.
std::string kill_line(const std::string& pattern, bool doread, int kill_thru, int scope,
                      const std::string& hdr, const std::string& cmds) {
    std::string s = "/";
    // a '/' the subject escape already wrote as "\/" stays as it is
    for (size_t i = 0; i < pattern.size(); i++) {
        if (pattern[i] == '\\' && i + 1 < pattern.size()) {
            s += pattern[i++];
        } else if (pattern[i] == '/') {
            s += '\\';
        }
        s += pattern[i];
    }
    s += '/';
    if (doread) s += 'r';
    if (kill_thru > 0) s += 'I';
    if (kill_thru < 0) s += 'N';
    // The position of each letter is the howmuch value search_modifiers gives it, so the two must
    // change together. Scope 0 adds no letter.
    if (scope > 0 && scope <= 6) s += " fHhbBa"[scope];
    // The header name has to come last, since search_modifiers takes everything from 'H' to the
    // next colon as the name.
    if (scope == 2) s += hdr;
    s += ':';
    s += cmds;
    return s;
}

bool wanted(COMPEX* compex, art_num n, int scope) {
    article_rec* a = article_ptr(n);
    if (!a || (a->flags & af_missing)) return false;
    switch (scope) {
    case 0: {
        std::string v = prefetchlines(n, SUBJ_LINE, false);
        if (v.size() > 256) v.resize(256);
        // The header's name is part of the text matched, which is what lets the ": *" that
        // subject_search puts before its pattern find the colon of "Subject:" as well as one after
        // "Re".
        return matches(compex, "Subject: " + v);
    }
    case 1:
        return matches(compex, "From: " + prefetchlines(n, FROM_LINE, false));
    case 2: {
        const std::string& h = art_search_state().art_srchhdr_name;
        if (h.empty()) return false;
        // The end pointer leaves out the stored colon. A name that only comes out as SOME_LINE
        // matches no article.
        int kind = set_line_type(h.c_str(), h.c_str() + h.size() - 1);
        if (kind == SOME_LINE) return false;
        // The cache setting is changed for this one fetch and then put back as it was.
        bool keep = cache_state().untrim_cache;
        cache_state().untrim_cache = true;
        std::string v = prefetchlines(n, kind, true);
        cache_state().untrim_cache = keep;
        return matches(compex, h + " " + v);
    }
    default:
        break;
    }
    // Scope 6 tries the header first and opens the body only when the header does not match; a
    // header that cannot be parsed rules the article out for both scopes.
    if (scope == 3 || scope == 6) {
        if (!parseheader(n)) return false;
        if (matches(compex, server_state().headbuf)) return true;
        if (scope == 3) return false;
    }
    return body_matches(compex, n, scope == 4);
}

// One search being prepared and run.
struct Search {
    explicit Search(CommandLine& l) : line(l) {}
    CommandLine& line; // the commands found articles get run from it
    char cmdchr = 0;
    bool backward = false;
    // What search_walk returns once it runs out of articles; a match without commands or an
    // interruption returns its own code.
    int ret = srch_notfound;
    std::string cmdlst;
    bool has_cmds = false, foldcase = true, topstart = false, saltaway = false;
    // 1 after 'I', -1 after 'N', 0 when neither was given.
    int ignorethru = 0;
    // 0 subject, 1 From, 2 the header named in hdr, 3 whole header, 4 body up to the signature, 5
    // whole body, 6 header and body.
    int howmuch = 0;
    bool doread = false;
    std::string hdr;
    COMPEX* compex = nullptr;
    std::string pattern;
};

// The modifier letters after the closing delimiter; returns what follows them.
static const char* search_modifiers(Search& q, const char* s) {
    // Stops at the first character that is not a modifier, normally the ':' before the commands.
    // Of several scope letters the last one wins.
    for (; *s && strchr("KabrcfhtBHIN", *s); s++) {
        switch (*s) {
        case 'f':
            q.howmuch = 1;
            break;
        case 'H': {
            q.howmuch = 2;
            // "HXref:j" gives the name "Xref:" and leaves "j" as the command. Without a colon the
            // whole rest is the name and no commands are left.
            const char* colon = strchr(s + 1, ':');
            if (colon) {
                q.hdr.assign(s + 1, colon + 1);
                s = colon + 1;
            } else {
                q.hdr = std::string(s + 1) + ":";
                s += strlen(s);
            }
            // the header name ends the letters
            return s;
        }
        case 'h':
            q.howmuch = 3;
            break;
        case 'b':
            q.howmuch = 4;
            break;
        case 'B':
            q.howmuch = 5;
            break;
        case 'a':
            q.howmuch = 6;
            break;
        case 't':
            q.topstart = true;
            break;
        case 'r':
            q.doread = true;
            break;
        case 'c':
            q.foldcase = false;
            break;
        case 'I':
            q.ignorethru = 1;
            break;
        case 'N':
            q.ignorethru = -1;
            break;
        case 'K':
            q.saltaway = true;
            break;
        }
    }
    return s;
}

// "/pattern/modifiers:commands" and the same with '?'.
static void pattern_search(Search& q, const char* s) {
    q.compex = &art_search_state().art_compex;
    // Anything typed after the delimiter starts again from the subject scope and unread articles;
    // only an empty line reuses the last search's settings.
    if (*s) {
        q.howmuch = 0;
        q.doread = false;
    } else {
        q.howmuch = art_search_state().art_howmuch;
        q.hdr = art_search_state().art_srchhdr_name;
        q.doread = art_search_state().art_doread;
    }
    std::string text(strlen(s) + 1, '\0');
    s = cpytill(text.data(), s, q.cmdchr);
    text.resize(strlen(text.c_str()));
    // An empty pattern between delimiters means the last one, so "//r" repeats it with read
    // articles included.
    if (!text.empty()) reader_state().lastpat = text;
    q.pattern = reader_state().lastpat;
    if (*s) s++; // the closing delimiter
    s = search_modifiers(q, s);
    while (*s && (isspace(static_cast<unsigned char>(*s)) || *s == ':'))
        s++;
    if (*s) {
        q.cmdlst = s;
        q.has_cmds = true;
        q.ret = srch_done;
        // search_walk skips read articles unless doread is set, so an 'm' command has to turn it
        // on to reach them.
        if (q.cmdlst[0] == 'm') q.doread = true;
        if (q.cmdlst[0] == 'k') q.cmdlst[0] = 'j';
    }
    if (q.howmuch != 2) q.hdr.clear();
    art_search_state().art_howmuch = q.howmuch;
    art_search_state().art_srchhdr_name = q.hdr;
    art_search_state().art_doread = q.doread;
    publish_search();
    // A new pattern makes an article found ahead useless; -1 keeps search_start from beginning
    // there.
    if (thread_state().srchahead) thread_state().srchahead = -1;
}

// The searches for the current subject (^N, ^P, k, K, ',', '+', '.');
// false for an article without a subject.
static bool subject_search(Search& q, char* patbuf, int patbufsiz) {
    char cmdchr = q.cmdchr;
    q.compex = &art_search_state().sub_compex;
    q.howmuch = 0;
    q.doread = cmdchr == ctl_p;
    if (cmdchr == ctl_n) q.ret = srch_subjdone;
    char esc[1024];
    interp(esc, sizeof esc, "%\\s");
    switch (cmdchr) {
    case 'k':
    case 'K':
    case ',':
    case '+':
    case '.':
        q.ret = srch_done;
        // All of these but 'k' are also written to the KILL file by art_search.
        if (cmdchr != 'k') q.saltaway = true;
        if (cmdchr == '+' || cmdchr == '.') {
            q.cmdlst = cmdchr;
            q.ignorethru = 1;
        } else {
            q.cmdlst = cmdchr == ',' ? "," : "j";
            // Marked before the test for an empty subject, so the current article becomes read
            // even when the search is then refused. Without a record in artp it is marked by
            // number.
            if (thread_state().artp)
                set_read(thread_state().artp);
            else
                oneless_artnum(reader_state().art);
        }
        q.has_cmds = true;
        if (!*esc) {
            fputs(switches().verbose ? "\nCannot process a null subject.\n" : "\nNull subject.\n",
                  stdout);
            return false;
        }
        if (switches().verbose) {
            char shown[1024];
            interp(shown, sizeof shown, "%s");
            printf(cmdchr == '+' || cmdchr == '.' ? "\nSelecting subject \"%s\".\n"
                                                  : "\nMarking subject \"%s\" as read.\n",
                   shown);
        }
        break;
    default:
        if (!thread_state().srchahead) thread_state().srchahead = -1;
        break;
    }
    // at most 24 characters of the subject, an escaped one counting once
    std::string cut;
    // The escape and the character after it are copied together, so the cut cannot leave a lone
    // backslash at the end: "a\.b" counts as 3.
    int count = 0;
    for (const char* p = esc; *p && count < 24; p++, count++) {
        if (*p == '\\' && p[1]) cut += *p++;
        cut += *p;
    }
    q.pattern = ": *" + cut;
    // The command key in patbuf[0] stays; the pattern goes after it, cut short if the buffer is
    // too small.
    snprintf(patbuf + 1, static_cast<size_t>(patbufsiz - 1), "%s", q.pattern.c_str());
    return true;
}

// Where the walk starts: the article before the first one it looks at.
static art_num search_start(Search& q) {
    if (!q.ignorethru && switches().kill_thru_kludge && q.has_cmds &&
        (q.cmdlst[0] == '+' || q.cmdlst[0] == '.'))
        q.ignorethru = 1;
    // With read articles wanted the range goes down to absfirst. In mode 'k' it begins at
    // killfirst unless 'I' is in force, and otherwise at firstart.
    art_num lowest = q.doread ? active_state().absfirst
                     : reader_state().mode == 'k' && q.ignorethru != 1
                         ? kill_file_state().killfirst
                         : read_marks_state().firstart;
    // One past the end suits both directions: forward, the next test moves it to just before
    // lowest; backward, the walk's first step lands on lastart.
    if (q.topstart || reader_state().art == 0) reader_state().art = active_state().lastart + 1;
    if (q.backward) {
        // With commands the current article is included, without them it is passed over. From
        // article 50, backward starts at 51 and forward at 49, so the walk's first step gives 50
        // either way.
        if (q.has_cmds && reader_state().art <= active_state().lastart) reader_state().art++;
    } else if (reader_state().art > active_state().lastart) {
        reader_state().art = lowest - 1;
    } else if (q.has_cmds && reader_state().art >= active_state().absfirst) {
        reader_state().art--;
    }
    // An article found ahead is used once: 120 sets art to 119 and the walk looks at 120 first. A
    // backward search only discards it.
    if (thread_state().srchahead > 0) {
        if (!q.backward) reader_state().art = thread_state().srchahead - 1;
        thread_state().srchahead = -1;
    }
    return lowest;
}

// Walks the articles, running the commands on each match.
static int search_walk(Search& q, art_num lowest) {
    reader_state().perform_cnt = 0;
    std::string cmds = q.cmdlst; // perform may write into its copy
    // A KILL file line that acts on more articles than a screen holds
    // shows the rest on one line that it rewrites, with the count at its end.
    struct OneLineAfterScreenful {
        // On 24 lines the first 20 articles get lines of their own; a screen of 4 lines or fewer
        // still allows one.
        long screenful = term_state().LINES > 4 ? term_state().LINES - 4 : 1;
        // A destructor, so that the line is finished with its total on each way out of the walk,
        // interruptions included.
        ~OneLineAfterScreenful() {
            if (!reader_state().perform_one_line) return;
            reader_state().perform_one_line = false;
            printf(" (%ld in all)\n", reader_state().perform_cnt);
        }
    } collapse;
    // The walk moves reader_state().art itself, so on a match without commands art and artp are
    // left at the article found.
    for (;;) {
        if (q.backward) {
            if (--reader_state().art < lowest) break;
        } else if (++reader_state().art > active_state().lastart) {
            break;
        }
        if (int_count) {
            int_count = 0;
            return srch_intr;
        }
        thread_state().artp = ref_of_num(reader_state().art);
        if (!q.doread && (flags_of(reader_state().art) & af_read)) continue;
        if (wanted(q.compex, reader_state().art, q.howmuch)) {
            if (!q.has_cmds) return srch_found;
            cmds = q.cmdlst;
            reader_state().perform_one_line = reader_state().mode == 'k' && switches().verbose &&
                                              reader_state().perform_cnt >= collapse.screenful;
            // A negative result from a command ends the whole walk as an interruption, leaving
            // later matches untouched.
            if (perform(q.line, cmds.data(), true) < 0) return srch_intr;
        } else if (!q.has_cmds && reader_state().art % 50 == 0) {
            printf("...%ld", static_cast<long>(reader_state().art));
            fflush(stdout);
        }
    }
    return q.ret;
}

// The first character of patbuf chooses how the search is read; both ways fill in q, and from
// there they share the KILL file entry, the compiling and the walk. Scope and commands must be
// settled before search_start, which picks the starting article from them.
int art_search(CommandLine& line, char* patbuf, int patbufsiz, bool ask) {
    Search q(line);
    q.cmdchr = *patbuf;
    q.backward = q.cmdchr == '?' || q.cmdchr == ctl_p;
    // An interrupt left from before would otherwise stop the walk at its first article.
    int_count = 0;
    if (q.cmdchr == '/' || q.cmdchr == '?') {
        if (ask && patbuf == line.text && !finish_command(line, false)) return srch_abort;
        pattern_search(q, patbuf + 1);
    } else if (!subject_search(q, patbuf, patbufsiz))
        return srch_abort;
    if (q.saltaway) {
        // 'K' without commands needs something to do to the matches, so "/foo/K" is saved as
        // "/foo/:j" and also run that way.
        if (!q.has_cmds) {
            q.cmdlst = "j";
            q.has_cmds = true;
            if (q.ret == srch_notfound) q.ret = srch_done;
        }
        kf_append(kill_line(q.pattern, q.doread, q.ignorethru, q.howmuch, q.hdr, q.cmdlst).c_str());
    }
    if (const char* err = compile(q.compex, q.pattern.c_str(), true, q.foldcase)) {
        printf("\n%s\n", err);
        return srch_abort;
    }
    // A '=' anywhere in the commands changes the final result to srch_listed, though mode 't'
    // below replaces it with srch_done.
    if (q.has_cmds && q.cmdlst.find('=') != std::string::npos) q.ret = srch_listed;
    if (ask) {
        fputs("\nSearching...\n", stdout);
        fflush(stdout);
    }
    // In this mode a search without commands selects its matches instead of stopping at the first.
    // The command is set after the KILL file entry is written, so it never appears there.
    if (reader_state().mode == 't') {
        if (!q.has_cmds) {
            q.cmdlst = thread_state().sel_mode == 2 ? "+" : "++";
            q.has_cmds = true;
        }
        if (cache_state().sel_rereading) q.doread = true;
        q.ret = srch_done;
    }
    art_num lowest = search_start(q);
    return search_walk(q, lowest);
}

// Prepares both patterns that art_search passes to compile, so it belongs before the first search.
void artsrch_init() {
    init_compex(&art_search_state().art_compex);
    init_compex(&art_search_state().sub_compex);
}

} // namespace vonk
