// Article scan's entries, subject threads, fields and commands.
#include "scanart.h"

#include "artio.h"
#include "bits.h"
#include "cache.h"
#include "cmpr.h"
#include "decode.h"
#include "head.h"
#include "help.h"
#include "intrp.h"
#include "macro.h"
#include "ng.h"
#include "ngdata.h"
#include "ngstuff.h"
#include "nntp.h"
#include "respond.h"
#include "rthread.h"
#include "ruv.h"
#include "scan.h"
#include "scangroup.h"
#include "scanvirt.h"
#include "score.h"
#include "term.h"
#include "utf8.h"
#include "util.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace vonk {

// Lists the articles of a group as scan entries and runs the commands on them. sa_main builds the
// entries on first use, fills a page and enters the shared command loop, which comes back through
// the functions sa_install put in the S_ART slot. Entry e is made in article-number order and
// keeps its number; the display order lives apart in the scan context. Eligibility has two layers:
// sa_basic_elig judges an entry by itself, and sa_eligible adds folding by subject. Commands
// change flags or settings and then set the refill and ref_ fields of s_cur. sa_cleanup drops the
// list before a group's cache is built.
static ArticleScanState the_article_scan;
ArticleScanState& article_scan_state() {
    return the_article_scan;
}

namespace {

// A marked entry waits to be read or extracted; a zoomed one stays in the list while zoom mode is
// on. Both belong to the scan and are independent of the article's own read flag.
enum : unsigned char { sa_marked = 0x01, sa_zoomed = 0x02 };

struct sa_ent_rec {
    art_num artnum = 0;
    int subj = 0; // subject thread + 1; 0 = not computed yet
    unsigned char flags = 0;
};

// Owned by the article scan: its entries, the subject threads they belong
// to, its screen context and the extraction it last did.
std::vector<sa_ent_rec> sa_ents; // entry e at e - 1
// sa_threads and sa_thread_ents are indexed by thread number and sa_thread_index maps a subject to
// that number, so the three must grow and be cleared together.
std::vector<std::string> sa_threads;
std::unordered_map<std::string, int> sa_thread_index;
std::vector<std::vector<int>> sa_thread_ents; // the entries of each subject thread
int sa_scan_context = -1;
// Set once the list may be filled; sa_grow and sa_cleanup do nothing while it is false.
bool sa_initialized = false;
// The article sa_main hands to the reader, set from the chosen entry or by sa_enter_selector.
art_num sa_art = 0;
// Both answers outlive sa_cleanup, so they serve as defaults in the next group too.
std::string sa_extract_dest, sa_extracted_use;

// There is no range check: a number that may be 0, such as the one from pointed, has to pass valid
// first.
sa_ent_rec& ent(int e) {
    return sa_ents[static_cast<size_t>(e - 1)];
}

bool valid(int e) {
    return e >= 1 && e <= static_cast<int>(sa_ents.size());
}

bool scoring() {
    return score_state().sc_initialized;
}

// An article below absfirst counts as read, and that test comes first so that flags_of is not
// asked about it.
bool art_read(art_num a) {
    return a < active_state().absfirst || (flags_of(a) & af_read);
}

bool art_exists(art_num a) {
    return a >= active_state().absfirst && a <= active_state().lastart &&
           !(flags_of(a) & af_missing);
}

// Asks the news server for one header of one article, a round trip on each call. A missing header,
// an error reply and the answer "(none)" all give an empty string.
std::string header_of(art_num a, const char* name) {
    char cmd[128];
    snprintf(cmd, sizeof cmd, "XHDR %s %ld", name, static_cast<long>(a));
    nntp_command(cmd);
    if (nntp_check(false) != '2') return "";
    std::string line, value;
    // The loop reads on after the wanted line is found, because lines left over would be taken for
    // the reply to the next command. For article 812 the line "812 Short notes" gives "Short
    // notes".
    while (nntp_data_line(line)) {
        size_t sp = line.find(' ');
        if (atol(line.c_str()) == a && sp != std::string::npos) value = line.substr(sp + 1);
    }
    return value == "(none)" ? "" : value;
}

// "Re: text" shows as "> text"
std::string shown_subject(art_num a) {
    std::string s = fetchlines(a, SUBJ_LINE);
    if (s.size() > 250) s.resize(250);
    if (s.empty()) return "(no subject)";
    if (s.size() >= 3 && tolower(static_cast<unsigned char>(s[0])) == 'r' &&
        tolower(static_cast<unsigned char>(s[1])) == 'e' && s[2] == ':')
        s = ">" + s.substr(3);
    return s;
}

// Finds the subject thread of an entry, computing it on the first call only; that call is also the
// one that lists e in sa_thread_ents, so it appears there once. "Re: lunch" is shown as "> lunch",
// loses its "> " here and so joins the thread of "lunch".
int subj_thread(int e) {
    sa_ent_rec& r = ent(e);
    if (r.subj) return r.subj - 1;
    std::string key = shown_subject(r.artnum);
    if (key.compare(0, 2, "> ") == 0) key.erase(0, 2);
    // emplace leaves an existing subject alone and returns its number; only a new subject takes
    // the next number, which is the size of sa_threads before the push.
    auto [it, added] = sa_thread_index.emplace(key, static_cast<int>(sa_threads.size()));
    if (added) {
        sa_threads.push_back(key);
        sa_thread_ents.emplace_back();
    }
    r.subj = it->second + 1;
    sa_thread_ents[static_cast<size_t>(it->second)].push_back(e);
    return it->second;
}

// Folding and counts compare entries of one thread: every entry's thread
// must be known first.
void all_threads() {
    for (int e = 1; e <= static_cast<int>(sa_ents.size()); e++)
        subj_thread(e);
}

// Reads the live context, so the article scan's context must be the current one. An entry outside
// the order gives -1.
int position(int e) {
    s_first(); // sorts when needed
    return e < scan_state().s_cur.ent_index_max
               ? scan_state().s_cur.ent_index[static_cast<size_t>(e)]
               : -1;
}

int score_of(art_num a) {
    return sc_score_art(a);
}

bool scored(art_num a) {
    return sc_scored(a);
}

// Mode 2 is score order; without scoring the list falls back to entry order whatever the mode
// says.
bool in_score_order() {
    return article_scan_state().sa_mode_order == 2 && scoring();
}

// Puts scored entries before unscored ones and higher scores first: with scores 5 for a and 10 for
// b the result is 10 - 5, positive, so b comes first. Ties go by entry number, reversed by
// score_newfirst, so two different entries never compare equal.
int sa_compare(int a, int b) {
    if (!in_score_order()) return a - b;
    bool sa = scored(ent(a).artnum), sb = scored(ent(b).artnum);
    if (!sa || !sb) return sa == sb ? a - b : (sa ? -1 : 1);
    int x = score_of(ent(a).artnum), y = score_of(ent(b).artnum);
    if (x != y) return y - x;
    return article_scan_state().score_newfirst ? b - a : a - b;
}

// the entries of e's subject thread that are basically eligible and lie
// after (`after`) or before it in display order
template <class F> void thread_neighbours(int e, F&& each) {
    // Passes on each other entry whose thread is already known, wherever it lies and whether or
    // not it is eligible; the callers test position and eligibility themselves.
    int t = subj_thread(e);
    for (int o : sa_thread_ents[static_cast<size_t>(t)])
        if (o != e) each(o);
}

// The thread's entries are listed in the order their subjects were computed, not as displayed, so
// the nearest is searched for: from position 4, candidates at 9, 2 and 6 give first 9, then 6. 0
// means none.
int subj_thread_next(int e) {
    int pe = position(e), best = 0, bestpos = 0;
    thread_neighbours(e, [&](int o) {
        int po = position(o);
        if (po > pe && (!best || po < bestpos) && sa_basic_elig(o)) best = o, bestpos = po;
    });
    return best;
}

int subj_thread_prev(int e) {
    int pe = position(e), best = 0, bestpos = 0;
    thread_neighbours(e, [&](int o) {
        int po = position(o);
        // Position -1 means outside the order and would otherwise pass as lying before e.
        if (po >= 0 && po < pe && (!best || po > bestpos) && sa_basic_elig(o))
            best = o, bestpos = po;
    });
    return best;
}

// Counts e and the eligible entries below it, not those above: a thread at positions 3, 7 and 8
// shows 3, 2 and 1. When folded, the one entry shown therefore carries the count of the whole
// thread.
int thread_count(int e) {
    int pe = position(e), n = 1;
    thread_neighbours(e, [&](int o) {
        if (position(o) > pe && sa_basic_elig(o)) n++;
    });
    return n;
}

// Folding keeps only the first entry of each thread in display order. The others are judged with
// sa_basic_elig, so once the first is read the next eligible one takes its place.
bool sa_eligible(int e) {
    if (!sa_basic_elig(e)) return false;
    if (!article_scan_state().sa_mode_fold) return true;
    int pe = position(e);
    bool earlier = false;
    thread_neighbours(e, [&](int o) {
        if (!earlier) {
            int po = position(o);
            earlier = po >= 0 && po < pe && sa_basic_elig(o);
        }
    });
    return !earlier;
}

int first_marked() {
    for (int e = s_first(); e; e = s_next(e))
        if ((ent(e).flags & sa_marked) && sa_basic_elig(e)) return e;
    return 0;
}

// Each bit of the two numbers is one switch. The default 26 is 2 + 8 + 16, which shows score,
// author and subject; the default 9 is 1 + 8, which gives score order and follow.
void read_settings() {
    long d = atol(getval("SADISPLAY", "26"));
    article_scan_state().desc_artnum = d & 0x01;
    article_scan_state().desc_score = d & 0x02;
    article_scan_state().desc_threadcount = d & 0x04;
    article_scan_state().desc_author = d & 0x08;
    article_scan_state().desc_subject = d & 0x10;
    article_scan_state().desc_summary = d & 0x20;
    article_scan_state().desc_keyw = d & 0x40;
    long m = atol(getval("SAMODE", "9"));
    article_scan_state().sa_mode_order = (m & 0x01) ? 2 : 1;
    article_scan_state().score_newfirst = m & 0x02;
    group_loop().sa_follow = m & 0x08;
    article_scan_state().sa_mode_fold = m & 0x10;
    article_scan_state().sa_mode_zoom = m & 0x20;
    article_scan_state().sa_mark_stay = m & 0x80;
    article_scan_state().sa_unzoomrefold = m & 0x200;
}

// Characters that would move the cursor become blanks, one for one, so that a header cannot break
// the layout of the page.
std::string clean(std::string s) {
    for (char& c : s)
        if (c == '\b' || c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

int indent() {
    return (article_scan_state().desc_artnum ? 7 : 0) +
           (article_scan_state().desc_score && scoring() ? 7 : 0) +
           (article_scan_state().desc_threadcount ? 6 : 0);
}

// The switch is tested first, so the server is asked only when summaries are shown.
bool has_summary(int e) {
    return article_scan_state().desc_summary && !header_of(ent(e).artnum, "Summary").empty();
}

bool has_keywords(int e) {
    return article_scan_state().desc_keyw && !header_of(ent(e).artnum, "Keywords").empty();
}

// Must agree with the lines sa_get_desc can fill: the subject line, and one more for each of
// summary and keywords that is present.
int sa_ent_lines(int e) {
    if (!valid(e)) return 1;
    return 1 + (has_summary(e) ? 1 : 0) + (has_keywords(e) ? 1 : 0);
}

std::string sa_get_desc(int e, int line, bool for_screen) {
    if (!valid(e)) return "";
    art_num a = ent(e).artnum;
    std::string d;
    char num[64];
    if (line == 1) {
        if (article_scan_state().desc_artnum) {
            snprintf(num, sizeof num, "%6ld ", static_cast<long>(a));
            d += num;
        }
        if (article_scan_state().desc_score && scoring()) {
            snprintf(num, sizeof num, "[%4d] ", score_of(a));
            d += num;
        }
        if (article_scan_state().desc_threadcount) {
            snprintf(num, sizeof num, "(%3d) ", thread_count(e));
            d += num;
        }
        if (article_scan_state().desc_author)
            d += compress_from_text(fetchlines(a, FROM_LINE), for_screen ? 16 : 200) + " ";
        if (article_scan_state().desc_subject) d += shown_subject(a);
    } else if (line == 2 || line == 3) {
        std::string summary = article_scan_state().desc_summary ? header_of(a, "Summary") : "";
        d = std::string(static_cast<size_t>(indent()), ' ');
        if (line == 2 && !summary.empty())
            d += "Summary: " + summary;
        else
            d += "Keys: " + header_of(a, "Keywords");
    } else {
        snprintf(num, sizeof num, "Entry %ld: Nonimplemented Description LINE",
                 static_cast<long>(e));
        d = num;
    }
    d = clean(d);
    // by columns, never inside a character
    if (for_screen) d.resize(fit_width(d, scan_state().s_cur.desc_cols));
    return d;
}

// Five columns, the width set_up gives to s_set_geometry: unread '+' or read '-' first, zoomed '+'
// fourth, marked 'x' fifth. Further lines of an entry get blanks.
std::string sa_get_statchars(int e, int line) {
    if (line != 1 || !valid(e)) return "     ";
    std::string s = ".....";
    s[0] = art_read(ent(e).artnum) ? '-' : '+';
    if (ent(e).flags & sa_zoomed) s[3] = '+';
    if (ent(e).flags & sa_marked) s[4] = 'x';
    return s;
}

void sa_refresh_top() {
    tputs_str(term_state().SO);
    // The count leaves zoom and folding out of account, so it can be larger than the number of
    // entries the list offers.
    long n = 0;
    for (const sa_ent_rec& r : sa_ents)
        if (art_exists(r.artnum) && (article_scan_state().sa_mode_read_elig || !art_read(r.artnum)))
            n++;
    std::string t = reader_state().ngname + " | " + std::to_string(n);
    t += article_scan_state().sa_mode_read_elig ? " unread+read" : " unread";
    if (article_scan_state().sa_mode_zoom) t += " zoom";
    if (article_scan_state().sa_mode_fold) t += " Fold";
    if (group_loop().sa_follow) t += " follow";
    s_put_cut(t);
    tputs_str(term_state().SE);
    tputs_str(term_state().CE);
    putchar('\n');
}

void sa_refresh_bot() {
    tputs_str(term_state().SO);
    const char* order = article_scan_state().sa_mode_order == 1 ? "arrival"
                        : article_scan_state().score_newfirst   ? "score (new>old)"
                                                                : "score (old>new)";
    std::string t = s_mail_and_place() + "(" + order + " order";
    t += ", " + std::to_string(sc_percent_scored()) + "% scored";
    s_put_cut(t + ")");
    tputs_str(term_state().SE);
    // a shorter line (the mail notice gone) must not leave the old end
    tputs_str(term_state().CE);
}

// An empty page is retried only by leaving zoom mode. With zoom already off the answer is false,
// so a second failure ends the retries.
bool sa_fill_failed() {
    if (!article_scan_state().sa_mode_zoom) return false;
    article_scan_state().sa_mode_zoom = false;
    if (article_scan_state().sa_unzoomrefold) article_scan_state().sa_mode_fold = true;
    scan_state().s_cur.ref_top = true;
    // The page that could not be filled is forgotten, and filling starts again from the first
    // entry in display order.
    scan_state().s_cur.top_ent = s_first();
    scan_state().s_cur.bot_ent = -1;
    return true;
}

// --------------------------------------------------------------- actions

void sa_art_cmd(bool thread, int action, int e);

// Applies one action to one entry: 1 marks it read and drops its mark, 2 toggles the mark, 3
// toggles the zoom flag, 4 marks it read unless it is marked, 5 marks it read only if it is
// marked.
void act_one(int action, int e) {
    sa_ent_rec& r = ent(e);
    switch (action) {
    case 1:
        r.flags &= ~sa_marked;
        oneless_artnum(r.artnum);
        break;
    case 2:
        r.flags ^= sa_marked;
        s_ref_status_onpage(e);
        break;
    case 3:
        r.flags ^= sa_zoomed;
        // Under zoom an entry that loses its flag is no longer eligible, so the page has to be
        // filled again.
        if (!(r.flags & sa_zoomed) && article_scan_state().sa_mode_zoom)
            scan_state().s_cur.refill = true;
        s_ref_status_onpage(e);
        break;
    case 4:
        if (!(r.flags & sa_marked)) oneless_artnum(r.artnum);
        break;
    case 5:
        if (r.flags & sa_marked) {
            r.flags &= ~sa_marked;
            oneless_artnum(r.artnum);
        }
        break;
    default:
        break;
    }
}

// With `thread` set, the action covers e and the entries of its thread below it in display order;
// those above are left alone. Toggles flip each entry by itself, so a partly marked thread ends up
// with the opposite marks.
void sa_art_cmd(bool thread, int action, int e) {
    if (!valid(e)) return;
    std::vector<int> after;
    if (thread) {
        // The later entries are collected before the first action runs, so no action can disturb
        // the walk that finds them.
        int pe = position(e);
        thread_neighbours(e, [&](int o) {
            if (position(o) > pe) after.push_back(o);
        });
    }
    act_one(action, e);
    for (int o : after)
        act_one(action, o);
}

// An empty page has bot_ent -1 and gives 0, which valid rejects.
int pointed() {
    return scan_state().s_cur.bot_ent < 0
               ? 0
               : scan_state()
                     .s_cur.page_ents[static_cast<size_t>(scan_state().s_cur.ptr_page_line)]
                     .entnum;
}

// Returns a copy, so the commands for a whole page act on the entries as they were shown.
std::vector<int> page_entries() {
    std::vector<int> v;
    for (int i = 0; i <= scan_state().s_cur.bot_ent; i++)
        v.push_back(scan_state().s_cur.page_ents[static_cast<size_t>(i)].entnum);
    return v;
}

// "read on": the first marked eligible entry, its mark cleared; 0 when none
int read_on() {
    // Dropping the mark here lets repeated calls step through the marked entries in display order.
    int e = first_marked();
    if (e) ent(e).flags &= ~sa_marked;
    return e;
}

void pointer_down_wrap() {
    if (scan_state().s_cur.ptr_page_line < scan_state().s_cur.bot_ent)
        scan_state().s_cur.ptr_page_line++;
    else
        scan_state().s_cur.ptr_page_line = 0;
}

void top_ents() {
    s_go_top_ents();
}

void toggle_order() {
    article_scan_state().sa_mode_order = article_scan_state().sa_mode_order == 1 ? 2 : 1;
    if (article_scan_state().sa_mode_order == 2) {
        // Scoring is started only when it is not running yet; if that fails, the order goes back
        // to arrival and the score column is left as it was.
        if (!scoring() && !sc_start()) article_scan_state().sa_mode_order = 1;
        if (article_scan_state().sa_mode_order == 2) article_scan_state().desc_score = true;
    }
    // A change of mode does not set s_order_changed, so the sort has to be called outright.
    s_sort();
    top_ents();
    scan_state().s_cur.ref_bot = true;
}

// Makes the entry under the pointer the reader's current article; with an empty page the current
// article stays.
void open_pointed() {
    int e = pointed();
    if (valid(e)) reader_state().art = ent(e).artnum;
}

// false when the question was not answered yes
bool junk_unmarked(CommandLine& line) {
    // The answer follows the '?' put into the first place, so it is read from text[1]. Anything
    // but y or Y leaves every article alone.
    line.text[0] = '?';
    if (!s_finish_cmd(line, "Junk all unmarked articles")) return false;
    char a = line.text[1];
    if (a != 'y' && a != 'Y') return false;
    std::vector<bool> thread_marked;
    for (int e = s_first(); e; e = s_next(e)) {
        if (!sa_basic_elig(e)) continue;
        sa_ent_rec& r = ent(e);
        if (article_scan_state().sa_mode_fold) {
            size_t t = static_cast<size_t>(subj_thread(e));
            // Grown on demand, since subj_thread may number a new thread during this very walk.
            if (thread_marked.size() <= t) thread_marked.resize(t + 1, false);
            // When folded, a marked entry protects itself and the later ones of its thread, but
            // not those already passed: of A, B and C with B marked, A is marked read while B and
            // C are kept.
            if (r.flags & sa_marked) thread_marked[t] = true;
            if (thread_marked[t]) continue;
        }
        if (!(r.flags & sa_marked) && art_exists(r.artnum) && !art_read(r.artnum))
            oneless_artnum(r.artnum);
    }
    return true;
}

// Goes on to a marked entry if there is one; otherwise stays in the scan and has the page filled
// again.
int after_junk() {
    if (int e = read_on()) return e;
    scan_state().s_cur.ref_top = true;
    scan_state().s_cur.refill = true;
    return 0;
}

// Asks for a directory and whether to mark the articles read, then saves the marked entries, or
// the one under the pointer if none is marked.
void extract(CommandLine& line) {
    s_clear_bottom();
    printf("To directory (default %s)\n", sa_extract_dest.c_str());
    line.text[0] = ':';
    line.text[1] = '\177';
    if (!finish_command(line, true)) return;
    // An empty answer keeps the previous directory, the default shown in the prompt.
    if (line.text[1]) {
        std::string d = filexp(line.text + 1);
        if (d.size() > 1023) d.resize(1023);
        sa_extract_dest = d;
    }
    fputs("\nMark extracted articles as read? [yn]", stdout);
    fflush(stdout);
    char k;
    getcmd(&k);
    // Return, newline and blank stand for yes, the first choice in the prompt.
    bool mark = k == '\n' || k == '\r' || k == ' ' || k == 'y';
    putchar('\n');
    // While a file is still being put together from its parts, its name is kept so that these
    // articles can go on with it.
    if (!decode_active()) decode_state().decode_fname.clear();
    // The entries are gathered before any is processed: marking one read changes which entries are
    // eligible, above all when threads are folded.
    std::vector<int> which;
    for (int e = s_first(); e; e = s_next(e))
        if ((ent(e).flags & sa_marked) && sa_eligible(e)) which.push_back(e);
    if (which.empty() && valid(pointed())) which.push_back(pointed());
    for (int e : which) {
        ent(e).flags &= ~sa_marked;
        reader_state().art = ent(e).artnum;
        // The command buffer is used again to carry an "e" command with the directory for
        // save_article.
        snprintf(line.text, sizeof line.text, "e%s", sa_extract_dest.c_str());
        save_article(line);
        if (mark) oneless_artnum(reader_state().art);
    }
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_top = true;
    get_anything();
}

// Runs a shell command on the last extracted file, asking first what to do about an unfinished one
// and then for whatever name or command is not known.
void use_extracted(CommandLine& line) {
    scan_state().s_cur.ref_all = true;
    s_clear_bottom();
    if (decode_active()) {
        printf("\nIncomplete file: %s\n", caret_text(decode_state().decode_fname).c_str());
        fputs("Continue with command? [ny]", stdout);
        fflush(stdout);
        char k;
        getcmd(&k);
        // No is the default here: return, newline or a blank gives up the command.
        if (k == '\n' || k == '\r' || k == ' ' || k == 'n') return;
        fputs("\nRemove this file? [ny]", stdout);
        fflush(stdout);
        getcmd(&k);
        if (k == 'y' || k == 'Y') {
            decode_end();
            return;
        }
        putchar('\n');
    }
    std::string file = decode_state().decode_dest;
    if (file.empty()) {
        fputs("\nVonk doesn't remember an extracted file name.\n", stdout);
        line.text[0] = ' ';
        if (!s_finish_cmd(line, "Please enter a file to use:") || !line.text[1]) return;
        file = line.text + 1;
        if (file.size() > 511) file.resize(511);
        // A name typed in is remembered like an extracted one, so the next use does not ask again.
        decode_state().decode_dest = file;
    }
    // A name starting with '/', '~' or '%' is taken as typed; another is looked for in the
    // extraction directory, so "notes.txt" with "/tmp/in" becomes "/tmp/in/notes.txt".
    if (!strchr("/~%", file[0])) file = sa_extract_dest + "/" + file;
    if (sa_extracted_use.empty())
        fputs("\nUse command (no default):\n", stdout);
    else
        printf("\nUse command (default %s):\n", sa_extracted_use.c_str());
    line.text[0] = ':';
    line.text[1] = '\177';
    if (!finish_command(line, true)) return;
    // An empty answer keeps the last command; if there has been none, nothing is run.
    if (line.text[1]) sa_extracted_use = line.text + 1;
    if (sa_extracted_use.empty()) return;
    // The file name is quoted so that the shell sees it as one word, while the command goes in as
    // typed and may carry its own options. The leading '!' is for escapade and is left out of the
    // echo.
    snprintf(line.text, sizeof line.text, "!%s %s", sa_extracted_use.c_str(),
             shell_quote(file).c_str());
    printf("\n%s\n", line.text + 1);
    escapade(line);
    get_anything();
}

// The article scan's commands; `e` is the entry under the pointer.

// blank, newline, return: read from the entry under the pointer
static int sa_read(CommandLine&, char, int e) {
    // Marked entries go before the one under the pointer. If nothing is marked and the page is
    // empty, e is 0 and the scan simply goes on.
    if (int m = read_on()) return m;
    scan_state().s_cur.ref_all = true;
    return e;
}

static int sa_quit_scan_and_read(CommandLine& line, char c, int e) {
    group_loop().sa_in = false;
    return sa_read(line, c, e);
}

// Works only in a group read threaded. The "+" left in the line and the result -3 reach the caller
// of the scan, while sa_art tells sa_main which article to make current.
static int sa_enter_selector(CommandLine& line, char, int e) {
    if (!top_state().ThreadedGroup) {
        s_beep();
        return 0;
    }
    strcpy(line.text, "+");
    sa_art = valid(e) ? ent(e).artnum : 0;
    s_save_context();
    return -3;
}

// m marks an entry (M the whole thread) to return
static int sa_mark(CommandLine&, char c, int e) {
    // The pointer is wiped before its line number changes; afterwards the old place would no
    // longer be known.
    s_rub_ptr();
    sa_art_cmd(c == 'M', 2, e);
    if (!article_scan_state().sa_mark_stay) pointer_down_wrap();
    return 0;
}

static int sa_select(CommandLine&, char c, int e) {
    if (!article_scan_state().sa_mode_zoom) s_rub_ptr();
    sa_art_cmd(c == 'S', 3, e);
    // While zoomed the pointer is not moved on: the entries shown are zoomed ones, so the command
    // takes this one off the page and has the page filled again.
    if (!article_scan_state().sa_mark_stay && !article_scan_state().sa_mode_zoom)
        pointer_down_wrap();
    return 0;
}

// j, k and ,
static int sa_kill(CommandLine&, char c, int e) {
    // j takes the one entry, k and the comma also the later ones of its thread.
    sa_art_cmd(c != 'j', 1, e);
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_top = true;
    return 0;
}

// Marks read what is marked on this page. When folded, a marked entry stands for its thread, and
// the later entries go with it whether marked or not.
static int sa_kill_page(CommandLine&, char, int) {
    for (int p : page_entries()) {
        if (!article_scan_state().sa_mode_fold)
            sa_art_cmd(false, 5, p);
        else if (ent(p).flags & sa_marked)
            sa_art_cmd(true, 1, p);
    }
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_top = true;
    return 0;
}

// The opposite of sa_kill_page: marks read what is not marked on this page. When folded, the
// thread goes along, but action 4 still spares marked entries further down.
static int sa_junk_page(CommandLine&, char, int) {
    for (int p : page_entries()) {
        if (!article_scan_state().sa_mode_fold)
            sa_art_cmd(false, 4, p);
        else if (!(ent(p).flags & sa_marked))
            sa_art_cmd(true, 4, p);
    }
    return after_junk();
}

static int sa_junk_unmarked(CommandLine& line, char, int) {
    if (junk_unmarked(line)) return after_junk();
    scan_state().s_cur.ref_all = true;
    return 0;
}

// z toggles the zoom, Z unzooms every entry first
static int sa_zoom(CommandLine&, char c, int) {
    if (c == 'Z') {
        for (sa_ent_rec& r : sa_ents)
            r.flags &= ~sa_zoomed;
        scan_state().s_cur.ref_status = 0;
        // With zoom mode off, clearing the flags needs only new status columns; with it on, the
        // code below goes on to switch it off, as no entry could be eligible any more.
        if (!article_scan_state().sa_mode_zoom) return 0;
        scan_state().s_cur.ref_all = true;
    }
    article_scan_state().sa_mode_zoom = !article_scan_state().sa_mode_zoom;
    if (!article_scan_state().sa_mode_zoom && article_scan_state().sa_unzoomrefold)
        article_scan_state().sa_mode_fold = true;
    // The new mode is kept only if it leaves something to show. The first entry is tested by
    // itself because s_next_elig starts after it; pressing z with nothing zoomed therefore beeps
    // and turns zoom off again.
    if (s_first() && (sa_eligible(s_first()) || s_next_elig(s_first()))) {
        scan_state().s_cur.ref_top = true;
        top_ents();
    } else {
        s_beep();
        article_scan_state().sa_mode_zoom = !article_scan_state().sa_mode_zoom;
    }
    return 0;
}

static int sa_fold(CommandLine&, char, int) {
    article_scan_state().sa_mode_fold = !article_scan_state().sa_mode_fold;
    // sa_eligible sees only entries whose thread is known, so every subject is looked up before
    // the page is filled.
    if (article_scan_state().sa_mode_fold) all_threads();
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_top = true;
    return 0;
}

static int sa_read_eligible(CommandLine&, char, int) {
    article_scan_state().sa_mode_read_elig = !article_scan_state().sa_mode_read_elig;
    // Entries already in the order are skipped by s_order_add, so this adds only those not yet
    // there.
    for (int x = 1; x <= static_cast<int>(sa_ents.size()); x++)
        s_order_add(x);
    // With no eligible entry left under the new setting there is nothing to show, and the scan
    // ends.
    if (!s_first() || (!sa_eligible(s_first()) && !s_next_elig(s_first()))) return -1;
    scan_state().s_cur.ref_top = true;
    s_rub_ptr();
    top_ents();
    return 0;
}

static int sa_score_order(CommandLine&, char, int) {
    if (article_scan_state().sa_mode_order != 2) {
        s_beep();
        return 0;
    }
    article_scan_state().score_newfirst = !article_scan_state().score_newfirst;
    // Only the comparison has changed, which s_order_changed does not record, so the sort is
    // called directly.
    s_sort();
    top_ents();
    return 0;
}

static int sa_rescore(CommandLine&, char, int) {
    if (!scoring()) return 0;
    tputs_str(term_state().CD);
    fputs("\nRescoring articles...\n", stdout);
    sc_rescore();
    // The old positions rest on the old scores, so the order is rebuilt before the first page is
    // shown.
    s_sort();
    top_ents();
    eat_typeahead();
    return 0;
}

static int sa_kill_threshold(CommandLine& line, char, int) {
    line.text[0] = ' ';
    if (!s_finish_cmd(line, "Kill below or equal score:")) return 0;
    const char* t = line.text + 1;
    char* end = nullptr;
    long v = strtol(t, &end, 10);
    // strtol also returns 0 for text without a number, so zero is accepted only in these
    // spellings: "-20" and "+0" pass, while "12x", "00" and an empty answer beep.
    bool zero_ok = !strcmp(t, "0") || !strcmp(t, "+0") || !strcmp(t, "-0");
    if (!*t || *end || (v == 0 && !zero_ok)) {
        s_beep();
        return 0;
    }
    sc_kill_threshold(static_cast<int>(v));
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_top = true;
    return 0;
}

// ^N and ^P: the next or previous entry of the same subject or thread
static int sa_same_subject(CommandLine&, char c, int e) {
    // 14 is ^N; the other key of this row in the table, octal 20, is ^P.
    int o = c == 14 ? subj_thread_next(e) : subj_thread_prev(e);
    if (!o) {
        s_beep();
        return 0;
    }
    s_rub_ptr();
    // If the target is already on the page, in the direction asked for, only the pointer moves.
    for (int i = 0; i <= scan_state().s_cur.bot_ent; i++)
        if (scan_state().s_cur.page_ents[static_cast<size_t>(i)].entnum == o &&
            (c == 14 ? i > scan_state().s_cur.ptr_page_line
                     : i < scan_state().s_cur.ptr_page_line)) {
            scan_state().s_cur.ptr_page_line = static_cast<short>(i);
            return 0;
        }
    // Otherwise a new page is filled from the target in the direction of travel, and the pointer
    // goes to its top for ^N or its bottom for ^P.
    if (c == 14) {
        s_fillpage_forward(o);
        s_go_top_page();
    } else {
        s_fillpage_backward(o);
        s_go_bot_page();
        scan_state().s_cur.refill = true;
        scan_state().s_cur.ref_all = true;
    }
    return 0;
}

static int sa_edit_scores(CommandLine&, char, int) {
    tputs_str(term_state().CD);
    scan_state().s_cur.ref_all = true;
    // The mouse is switched off while the score file is being edited and on again afterwards, and
    // keys typed meanwhile are dropped.
    xmouse_off();
    sc_score_cmd("e");
    xmouse_on();
    eat_typeahead();
    return 0;
}

// ' runs a scoring command, " appends one to the score file
static int sa_score_command(CommandLine& line, char c, int) {
    s_clear_bottom();
    fputs(c == '\'' ? "\nEnter scoring command or type RETURN for a menu\n"
                    : "Enter score append command or type RETURN for a menu\n",
          stdout);
    line.text[0] = ':';
    line.text[1] = '\177';
    if (!finish_command(line, true)) return 0;
    putchar('\n');
    // The command is to apply to the article under the pointer, so that one is made current before
    // it runs.
    open_pointed();
    if (c == '\'') {
        sc_score_cmd(line.text + 1);
        scan_state().s_cur.ref_all = true;
    } else
        sc_append(line.text + 1);
    get_anything();
    return 0;
}

static int sa_virtual_group(CommandLine& line, char, int) {
    s_clear_bottom();
    fputs("Type virtual group command or RETURN for menu.\n", stdout);
    line.text[0] = '>';
    line.text[1] = '\177';
    if (!finish_command(line, true)) return 0;
    putchar('\n');
    open_pointed();
    // The virtual group command needs the article under the pointer open, not the one read last;
    // an article already open is not opened again.
    if (reader_state().art != article_file_state().openart) artopen(reader_state().art);
    if (line.text[1])
        sv_online(line.text + 1, false);
    else
        sv_online_menu(false);
    scan_state().s_cur.ref_all = true;
    get_anything();
    return 0;
}

static int sa_catchup(CommandLine& line, char, int) {
    s_clear_bottom();
    ask_catchup(line);
    scan_state().s_cur.refill = true;
    scan_state().s_cur.ref_all = true;
    return 0;
}

// One row of the command table: every character of `keys` runs the same function, which gets the
// key itself to tell variants apart. A positive result is the entry to read, 0 stays in the scan,
// and a negative one leaves it and is returned by sa_main.
struct SaCommand {
    const char* keys;
    int (*run)(CommandLine& line, char c, int e);
};

static const SaCommand sa_commands[] = {
    {" \n\r", sa_read},
    {"r",
     [](CommandLine&, char, int e) {
         // Unlike the blank, r takes the entry under the pointer even when others are marked.
         scan_state().s_cur.ref_all = true;
         return e;
     }},
    {"Q", sa_quit_scan_and_read},
    {"q", [](CommandLine&, char, int) { return -1; }},
    {"N", [](CommandLine&, char, int) { return -4; }},
    {"P", [](CommandLine&, char, int) { return -5; }},
    {"+", sa_enter_selector},
    {"mM", sa_mark},
    {"sS", sa_select},
    {"jk,", sa_kill},
    {"J", sa_kill_page},
    {"D", sa_junk_page},
    {"X", sa_junk_unmarked},
    {"zZ", sa_zoom},
    {"F", sa_fold},
    {"U", sa_read_eligible},
    {"f",
     [](CommandLine&, char, int) {
         group_loop().sa_follow = !group_loop().sa_follow;
         scan_state().s_cur.ref_top = true;
         return 0;
     }},
    {"o",
     [](CommandLine&, char, int) {
         toggle_order();
         return 0;
     }},
    {"O", sa_score_order},
    {"R", sa_rescore},
    {"K", sa_kill_threshold},
    {"\t",
     [](CommandLine&, char, int) {
         article_scan_state().desc_threadcount = !article_scan_state().desc_threadcount;
         // The count covers only entries whose thread is known, so all are looked up before the
         // column appears.
         if (article_scan_state().desc_threadcount) all_threads();
         scan_state().s_cur.ref_desc = 0;
         return 0;
     }},
    {"#",
     [](CommandLine&, char, int) {
         article_scan_state().desc_artnum = !article_scan_state().desc_artnum;
         scan_state().s_cur.ref_desc = 0;
         return 0;
     }},
    {"a",
     [](CommandLine&, char, int) {
         article_scan_state().desc_author = !article_scan_state().desc_author;
         scan_state().s_cur.ref_desc = 0;
         return 0;
     }},
    {"\016\020", sa_same_subject},
    {"\005", sa_edit_scores},
    {"'\"", sa_score_command},
    {"V", sa_virtual_group},
    {"c", sa_catchup},
    {"e",
     [](CommandLine& line, char, int) {
         extract(line);
         return 0;
     }},
    {"E",
     [](CommandLine& line, char, int) {
         use_extracted(line);
         return 0;
     }},
};

int sa_docmd(CommandLine& line) {
    char c = line.key();
    int e = pointed();
    // strchr also finds the terminating zero of a string, so a key of 0 would match the first row
    // and start reading; it is kept out here.
    if (c)
        for (const SaCommand& k : sa_commands)
            if (strchr(k.keys, c)) return k.run(line, c, e);
    s_beep();
    return 0;
}

// Nothing unread is left in the group: firstart alone does not say so, as
// it moves on only when the group is entered again.
bool none_unread() {
    // Stops at the first unread article. An empty range counts as nothing unread.
    for (art_num a = std::max(read_marks_state().firstart, active_state().absfirst);
         a <= active_state().lastart; a++)
        if (!(flags_of(a) & af_read)) return false;
    return true;
}

// Makes the context and fills it with the group's articles. On false the context may already
// exist, and sa_main deletes it.
bool set_up() {
    sa_scan_context = s_new_context(S_ART);
    s_change_context(sa_scan_context);
    if (active_state().lastart == 0 || active_state().lastart < active_state().absfirst)
        return false;
    if (s_initscreen()) return false;
    // The settings come before sa_grow, which looks at the fold and thread count switches to
    // decide whether to compute subjects at once.
    read_settings();
    s_set_geometry(5);
    sa_threads.clear();
    sa_thread_index.clear();
    sa_thread_ents.clear();
    // With nothing unread the list would come up empty, so read articles are shown from the start.
    article_scan_state().sa_mode_read_elig = group_scan_state().sg_force_read || none_unread();
    sa_ents.clear();
    // Has to be set before sa_grow, which otherwise returns without adding anything.
    sa_initialized = true;
    // sa_grow begins one past its first argument, so absfirst - 1 makes absfirst the first entry.
    sa_grow(active_state().absfirst - 1, active_state().lastart);
    s_save_context();
    return true;
}

} // namespace

// Judges one entry without regard to its thread. It is not a pure test: an article found to be
// missing is also marked read here.
bool sa_basic_elig(int e) {
    if (!valid(e)) return false;
    sa_ent_rec& r = ent(e);
    art_num a = r.artnum;
    if (!article_scan_state().sa_mode_read_elig && art_read(a)) return false;
    if (article_scan_state().sa_mode_zoom && !(r.flags & sa_zoomed)) return false;
    // In score order an article stays out of the list until it has its score.
    if (in_score_order() && !scored(a)) return false;
    if (a < active_state().absfirst || a > active_state().lastart) return false;
    if (flags_of(a) & af_missing) {
        if (!(flags_of(a) & af_read)) oneless_artnum(a);
        return false;
    }
    return true;
}

// The binary search relies on sa_grow adding articles in rising order. An article that was missing
// when its range was added has no entry and gives -1.
int sa_artnum_to_ent(art_num a) {
    // entries are made in article-number order
    auto it = std::lower_bound(sa_ents.begin(), sa_ents.end(), a,
                               [](const sa_ent_rec& r, art_num n) { return r.artnum < n; });
    if (it == sa_ents.end() || it->artnum != a) return -1;
    return static_cast<int>(it - sa_ents.begin()) + 1;
}

// Adds entries for the articles after last_old up to last_new, and may be called while another
// context is current: that one is saved, the article context is filled, and the first is brought
// back.
void sa_grow(art_num last_old, art_num last_new) {
    if (!sa_initialized || sa_scan_context < 0) return;
    int back = scan_state().s_cur_context;
    if (back != sa_scan_context) {
        s_save_context();
        s_change_context(sa_scan_context);
    }
    for (art_num a = last_old + 1; a <= last_new; a++) {
        if (a < active_state().absfirst || (flags_of(a) & af_missing)) continue;
        sa_ents.push_back(sa_ent_rec{a, 0, 0});
        // Entries count from 1, so the size after the push is the new entry's number.
        s_order_add(static_cast<int>(sa_ents.size()));
        if (article_scan_state().sa_mode_fold || article_scan_state().desc_threadcount)
            subj_thread(static_cast<int>(sa_ents.size()));
    }
    // If the article context was already current, the additions stay in the live copy until its
    // next save.
    if (back != sa_scan_context) {
        s_save_context();
        if (back >= 0) s_change_context(back);
    }
}

// Drops the list with its threads and context. Order, folding and the description columns keep
// their settings, while zoom and the showing of read articles are reset. A second call does
// nothing.
void sa_cleanup() {
    if (!sa_initialized) return;
    sa_ents.clear();
    sa_threads.clear();
    sa_thread_index.clear();
    sa_thread_ents.clear();
    article_scan_state().sa_mode_zoom = false;
    if (sa_scan_context >= 0) {
        if (scan_state().s_cur_context == sa_scan_context) s_order_clean();
        s_delete_context(sa_scan_context);
    }
    sa_scan_context = -1;
    article_scan_state().sa_mode_read_elig = false;
    group_loop().sa_in = false;
    sa_initialized = false;
    clear_screen();
}

// Runs the scan of the current group. 0 means an article was chosen and is now current, -1 that
// there is nothing to show or the user quit, -2 that set-up failed; other negative results come
// from the command that ended the loop.
int sa_main() {
    group_loop().sa_in = true;
    group_loop().sa_go = false;
    group_loop().s_follow_temp = false;
    if (active_state().lastart < active_state().absfirst) {
        s_beep();
        return -1;
    }
    if (!sa_initialized) {
        if (sa_extract_dest.empty()) sa_extract_dest = filexp("%p");
        if (!set_up()) {
            if (sa_scan_context >= 0) s_delete_context(sa_scan_context);
            sa_scan_context = -1;
            return -2;
        }
    }
    s_change_context(sa_scan_context);
    // A marked article is handed over at once without showing the list, so entries marked together
    // are read one after another. An explicit call for the scan skips this and shows the list.
    if (!group_loop().sa_go_explicit) {
        if (int e = first_marked()) {
            ent(e).flags &= ~sa_marked;
            reader_state().art = ent(e).artnum;
            thread_state().reread = true;
            reader_state().selected_only = false;
            s_save_context();
            return 0;
        }
    }
    group_loop().sa_go_explicit = false;
    char oldmode = reader_state().mode;
    reader_state().mode = 's';
    // The settings may ask for score order before scoring has been started; if it cannot start,
    // arrival order is used.
    if (article_scan_state().sa_mode_order == 2 && !scoring() && !sc_start())
        article_scan_state().sa_mode_order = 1;
    // A fresh context has top_ent -1; on a later visit the page starts where it was left.
    if (scan_state().s_cur.top_ent <= 0) scan_state().s_cur.top_ent = s_first();
    // Leaving early still has to restore the reader's mode and save the context, as the normal end
    // does.
    if (s_fillpage() <= 0) {
        reader_state().mode = oldmode;
        s_save_context();
        return -1;
    }
    int r = s_cmdloop();
    reader_state().mode = oldmode;
    if (r > 0) {
        sa_art = ent(r).artnum;
        r = 0;
    }
    // For -3 the article was left in sa_art by sa_enter_selector, so both results make it current.
    if (r == 0 || r == -3) {
        reader_state().art = sa_art;
        reader_state().selected_only = false;
        if (article_scan_state().sa_mode_read_elig) thread_state().reread = true;
    }
    s_save_context();
    return r;
}

// Fills the article slot of the scan engine and hooks the clean-up into the building of a group's
// cache.
void sa_install() {
    scan_mode_ops& ops = scan_state().s_mode_ops[S_ART];
    ops.eligible = sa_eligible;
    ops.compare = sa_compare;
    ops.ent_lines = sa_ent_lines;
    ops.fill_failed = sa_fill_failed;
    ops.docmd = sa_docmd;
    ops.get_statchars = sa_get_statchars;
    ops.get_desc = sa_get_desc;
    ops.refresh_top = sa_refresh_top;
    ops.refresh_bot = sa_refresh_bot;
    ops.lookahead = [] { sc_lookahead(true); };
    ops.help = help_scanart;
    // a group entered again starts a fresh list
    static void (*build)() = upper.build_cache;
    upper.build_cache = [] {
        sa_cleanup();
        if (build) build();
    };
}

} // namespace vonk
