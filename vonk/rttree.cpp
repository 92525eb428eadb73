// The reply tree of the current thread drawn in ASCII: a window of it
// beside the header lines of each article, and the whole tree with a legend.
#include "rttree.h"

#include "charsubst.h"
#include "final.h"
#include "head.h"
#include "ngdata.h"
#include "rthread.h"
#include "rtselpage.h"
#include "ruv.h"
#include "sw.h"
#include "term.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vonk {

// Lays out the replies of a thread as text, five columns to a level and one line to each article
// without replies. init_tree numbers the subjects, measures the tree, has draw_thread render it
// and stores a window around the current article in tree_state(). tree_puts wraps a header line to
// the left of that window and rebuilds it when the article changes; finish_tree prints the tree
// lines the header did not reach. entire_tree pages through all lines under a legend. letter reads
// the numbers from visible_count, so number_subjects has to run before drawing.
static TreeState the_tree;
TreeState& tree_state() {
    return the_tree;
}

namespace {

int max_depth, first_depth, first_line, max_line, my_depth, my_line;
art_ref tree_article;
// node_line_cnt is 0 when there is no tree. header_indent outlives a call of tree_puts, so that a
// folded header line passed later lines up with the one before.
int node_line_cnt, header_indent;

// Digits and two alphabets fill indexes 0 to 60; index 61 is the + shared by the subjects beyond
// them. The cap of 61 in number_subjects, letter and entire_tree has to match this length.
const char letters[] = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+";
art_ref tree_recent;
int tree_width;

// tree_puts and finish_tree also only count the lines they would take
bool show = true;

void o_cap(const std::string& c) {
    if (show) tputs_str(c);
}

void o_ch(char c) {
    if (show) putchar(c);
}

void o_str(const char* t) {
    if (show) fputs(t, stdout);
}

article_rec& R(art_ref r) {
    return *rec_of(r);
}

art_ref thread_root(art_ref a) {
    if (!a || !R(a).subject) return 0;
    return R(a).subject->thread ? R(a).subject->thread : a;
}

// numbers the subjects of the ring, starting with the root's own
void number_subjects(art_ref root) {
    // Overwrites visible_count along the ring with 0, 1, 2 and so on, so the root's subject is
    // labelled 1.
    subject_rec* s = R(root).subject;
    if (!s) return;
    int n = 0;
    subject_rec* p = s;
    do {
        p->visible_count = static_cast<int16_t>(std::min(n++, 61));
        p = p->thread_ring;
    } while (p && p != s);
}

// the deepest level, the lines used (one per article without replies) and
// where the current article stands
void find_depth(art_ref a, int level, int& lines) {
    if (level > max_depth) max_depth = level;
    if (a == thread_state().curr_artp) {
        my_depth = level;
        my_line = lines;
    }
    if (!R(a).first_child) {
        lines++;
        return;
    }
    for (art_ref c = R(a).first_child; c; c = R(c).next_sibling)
        find_depth(c, level + 1, lines);
}

bool unread_style(const article_rec& r) {
    return !(r.flags & af_read);
}

// Builds the lines depth first in cur and moves one to out at each article without replies. A
// level is a connector, three columns of label and a trailing connector, so the label of level 2
// starts at column 11.
struct Drawer {
    std::vector<tree_line> out;
    std::vector<bool> more; // the path's article at level k+1 has later siblings
    tree_line cur;

    void put_block(art_ref a) {
        const article_rec& r = R(a);
        cur.text += (r.parent || (r.flags & af_has_re)) ? '-' : ' ';
        char open = '(', close = ')';
        if (unread_style(r)) {
            bool angle = reader_state().selected_only && !(r.flags & af_sel);
            open = angle ? '<' : '[';
            close = angle ? '>' : ']';
        }
        int at = static_cast<int>(cur.text.size());
        cur.text += open;
        if (a == tree_recent) cur.recent_at = at + 1;
        cur.text += letter(a);
        cur.text += close;
        if (a == thread_state().curr_artp) {
            cur.cur_from = at;
            cur.cur_len = 3;
        }
        if (art_ref c = r.first_child) cur.text += R(c).next_sibling ? '+' : '-';
    }

    void walk(art_ref a, int level) {
        put_block(a);
        art_ref c = R(a).first_child;
        if (!c) {
            out.push_back(cur);
            cur = {};
            return;
        }
        // This level's entry is written before going down, because lines deeper in the tree draw
        // their bars from it. Entries left by a deeper branch are set anew before they are read.
        if (static_cast<int>(more.size()) <= level) more.resize(static_cast<size_t>(level) + 1);
        more[static_cast<size_t>(level)] = R(c).next_sibling != 0;
        walk(c, level + 1);
        for (c = R(c).next_sibling; c; c = R(c).next_sibling) {
            more[static_cast<size_t>(level)] = R(c).next_sibling != 0;
            cur = {};
            for (int k = 0; k < level; k++)
                cur.text += more[static_cast<size_t>(k)] ? "    |" : "     ";
            cur.text += R(c).next_sibling ? "    |" : "    \\";
            walk(c, level + 1);
        }
    }
};

// keeps the columns of the depth window: the level above it shows only its
// connector column
tree_line window_columns(const tree_line& t, int from_level, int levels) {
    // With from_level 2 and six levels, columns 9 to 39 are kept: 9 is the trailing connector of
    // level 1, and 10 to 39 are levels 2 to 7.
    int from = from_level ? from_level * 5 - 1 : 0;
    int to = (from_level + levels) * 5;
    tree_line w;
    if (from < static_cast<int>(t.text.size()))
        w.text = t.text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
    // A mark outside the window becomes -1, meaning none. A label lies within its level's five
    // columns, so the window never splits one.
    auto shift = [&](int col) { return col >= from && col < to ? col - from : -1; };
    if (t.cur_from >= 0 && (w.cur_from = shift(t.cur_from)) >= 0) w.cur_len = t.cur_len;
    w.recent_at = t.recent_at >= 0 ? shift(t.recent_at) : -1;
    while (!w.text.empty() && w.text.back() == ' ')
        w.text.pop_back();
    return w;
}

void put_tree_line(const tree_line& t) {
    for (int i = 0; i < static_cast<int>(t.text.size()); i++) {
        // The recent letter is marked only on a line without the current article, so the two
        // standout runs never nest.
        if (i == t.cur_from) o_cap(term_state().SO);
        if (i == t.recent_at && t.cur_from < 0) o_cap(term_state().SO);
        o_ch(t.text[static_cast<size_t>(i)]);
        if (i == t.recent_at && t.cur_from < 0) o_cap(term_state().SE);
        if (t.cur_from >= 0 && i == t.cur_from + t.cur_len - 1) o_cap(term_state().SE);
    }
}

// the tree part beside screen line n, or null
const tree_line* tree_part(int n) {
    if (n < 1 || n > static_cast<int>(tree_state().tree_lines.size())) return nullptr;
    return &tree_state().tree_lines[static_cast<size_t>(n - 1)];
}

} // namespace

std::vector<tree_line> draw_thread(art_ref root) {
    Drawer d;
    d.walk(root, 0);
    return d.out;
}

char letter(art_ref a) {
    const article_rec& r = R(a);
    // An uncached article is shown as ? only while the cache falls short of the range from
    // absfirst to lastart. Otherwise the missing flag and the subject decide.
    bool incomplete = active_state().absfirst < cache_state().first_cached ||
                      cache_state().last_cached < active_state().lastart ||
                      !cache_state().cached_all_in_range;
    if (!(r.flags & af_cached) && incomplete) return '?';
    if (r.flags & af_missing) return ' ';
    if (!r.subject) return ' ';
    return letters[std::min<int>(std::max<int>(r.subject->visible_count, 0), 61)];
}

void init_tree() {
    tree_state().tree_lines.clear();
    tree_width = 0;
    node_line_cnt = 0;
    // Remembered before the early return, so that an article without a tree is not tried again for
    // each later header line.
    tree_article = thread_state().curr_artp;
    tree_recent = thread_state().recent_artp;
    art_ref root = thread_root(thread_state().curr_artp);
    if (!root || !top_state().ThreadedGroup) return;
    number_subjects(root);
    max_depth = my_depth = my_line = 0;
    int lines = 0;
    find_depth(root, 0, lines);
    max_line = lines;
    // the depth window: six levels around the current article
    if (max_depth <= 5)
        first_depth = 0;
    else if (my_depth >= max_depth - 2)
        first_depth = max_depth - 5;
    else
        first_depth = std::max(0, my_depth - 3);
    // With max_depth 9 and my_depth 5, first_depth is 2 and levels 2 to 7 show; my_depth 7 gives
    // 4, so the window ends on the deepest level.
    int shown = std::min(6, max_depth - first_depth + 1);
    // With 20 lines and want 11, my_line 8 gives first_line 3 and centres the article; from
    // my_line 15 on, first_line stays at 9 to keep the window full.
    int want = std::clamp(switches().max_tree_lines, 1, 11);
    if (lines <= want)
        first_line = 0;
    else if (my_line >= lines - want / 2)
        first_line = lines - want;
    else
        first_line = std::max(0, my_line - (want - 1) / 2);
    std::vector<tree_line> all = draw_thread(root);
    for (int i = first_line; i < first_line + want && i < static_cast<int>(all.size()); i++)
        tree_state().tree_lines.push_back(
            window_columns(all[static_cast<size_t>(i)], first_depth, shown));
    // Empty lines go from the bottom only; one higher up keeps its place, since a line's index
    // fixes its screen line.
    while (!tree_state().tree_lines.empty() && tree_state().tree_lines.back().text.empty())
        tree_state().tree_lines.pop_back();
    node_line_cnt = static_cast<int>(tree_state().tree_lines.size());
    tree_width = 5 * shown;
}

int tree_puts(const char* orig, int n, bool subject_line, bool showing) {
    show = showing;
    // each display of an article starts at the first header line
    if (n <= 1 || tree_article != thread_state().curr_artp ||
        tree_recent != thread_state().recent_artp)
        init_tree();
    std::string src(orig);
    size_t nl = src.find('\n');
    if (nl != std::string::npos) src.resize(nl);
    std::string line = screen_safe(strcharsubst(src.c_str()));
    if (line.empty()) line = " ";
    int used = 0;
    int indent = 0;
    bool underline = false;
    const char* value = line.c_str();
    if (top_state().ThreadedGroup && subject_line && line[0] != ' ' && thread_state().curr_artp) {
        if (switches().erase_screen) o_cap(term_state().CE);
        o_cap(term_state().SO);
        o_ch('[');
        o_ch(letter(thread_state().curr_artp));
        o_ch(']');
        o_cap(term_state().SE);
        o_ch(' ');
        value = line.size() > 9 ? line.c_str() + 9 : "";
        header_indent = indent = 4;
        underline = true;
    } else if (line[0] == ' ') {
        while (*value == ' ')
            value++;
        indent = header_indent;
    } else {
        const char* colon = n ? strstr(value, ": ") : nullptr;
        if (switches().erase_screen) o_cap(term_state().CE);
        if (colon) {
            o_str(std::string(value, static_cast<size_t>(colon - value) + 1).c_str());
            o_ch(' ');
            indent = static_cast<int>(colon - value) + 2;
            value = colon + 2;
        }
        header_indent = indent;
        underline = subject_line;
    }
    bool continuing = line[0] == ' ';
    int col = continuing ? 0 : indent;
    bool first = !continuing;
    for (;;) {
        if (!first) {
            if (switches().erase_screen) o_cap(term_state().CE);
            o_ch('+');
            for (int i = 1; i < indent; i++)
                o_ch(' ');
            col = std::max(indent, 1);
        }
        const tree_line* t = tree_part(n + used);
        // Lines beside the tree, and the one just below it, end early. With 80 columns, a tree of
        // 30 and an indent of 6 the room is 36. The floor of 8 guarantees progress on a narrow
        // screen, where a room of 0 would loop for ever.
        int room =
            (n + used <= node_line_cnt + 1 && node_line_cnt ? term_state().COLS - tree_width - 8
                                                            : term_state().COLS - 1) -
            col;
        room = std::max(room, 8);
        int len = static_cast<int>(strlen(value));
        int take = len;
        if (len > room) {
            take = room;
            // Looks backwards for a break, before a blank or after one of the punctuation marks;
            // without one the text is cut at room. i stays above 0, so at least one character is
            // used.
            for (int i = room; i > 0; i--) {
                if (value[i] == ' ') {
                    take = i;
                    break;
                }
                if (strchr(",.-!", value[i - 1])) {
                    take = i;
                    break;
                }
            }
        }
        std::string piece(value, static_cast<size_t>(take));
        // underprint cannot see show, so a counting call must take the o_str branch.
        if (show && underline)
            underprint(piece.c_str());
        else
            o_str(piece.c_str());
        col += take;
        if (t) {
            for (; col < term_state().COLS - tree_width - 1; col++)
                o_ch(' ');
            put_tree_line(*t);
        }
        o_ch('\n');
        used++;
        value += take;
        while (*value == ' ')
            value++;
        first = false;
        if (!*value) break;
    }
    return used;
}

// Goes on from screen line n until the window has no more lines: with five tree lines and n 4 it
// writes two.
int finish_tree(int n, bool showing) {
    show = showing;
    int printed = 0;
    while (tree_part(n + printed)) {
        if (switches().erase_screen) o_cap(term_state().CE);
        o_ch(' ');
        for (int col = 1; col < term_state().COLS - tree_width - 1; col++)
            o_ch(' ');
        put_tree_line(*tree_part(n + printed));
        o_ch('\n');
        printed++;
    }
    return printed;
}

// Pauses when the screen is full or int_count is set. A nonzero answer ends the listing: page_line
// becomes -1, so further calls return -1 until it is set again, and a positive key is pushed back
// for the next read.
int check_page_line() {
    if (term_state().page_line < 0) return -1;
    if (term_state().page_line >= term_state().LINES || int_count) {
        int k = get_anything();
        if (k) {
            term_state().page_line = -1;
            if (k > 0) pushchar(static_cast<char>(k));
            return k;
        }
    }
    term_state().page_line++;
    return 0;
}

void entire_tree(art_ref a) {
    if (!a) {
        fputs(switches().verbose ? "\nNo article tree to display.\n" : "\nNo tree.\n", stdout);
        return;
    }
    if (!top_state().ThreadedGroup) {
        top_state().ThreadedGroup = true;
        fputs("Threading the group. ", stdout);
        fflush(stdout);
        thread_open();
        if (!top_state().ThreadedGroup || cache_state().last_cached < active_state().lastart) {
            top_state().ThreadedGroup = false;
            fputs("*failed*\n", stdout);
            return;
        }
        count_subjects(1);
        putchar('\n');
    }
    if (!(R(a).flags & af_threaded))
        if (art_num n = article_num(a)) parseheader(n);
    art_ref root = thread_root(a);
    if (!root) return;
    number_subjects(root);
    term_state().page_line = 1;
    putchar('\n');
    subject_rec* s = R(root).subject;
    subject_rec* p = s;
    do {
        if (check_page_line()) return;
        printf("[%c] %s\n", letters[std::min<int>(p->visible_count, 61)],
               screen_safe(p->text.size() > 4 ? p->text.substr(4) : "").c_str());
        p = p->thread_ring;
    } while (p && p != s);
    if (check_page_line()) return;
    putchar('\n');
    // tree_recent is lent to put_block and then put back. Left changed, it could match recent_artp
    // in tree_puts and hide that the stored window is out of date. The loop below therefore leaves
    // by break, not by return.
    art_ref keep_recent = tree_recent;
    tree_recent = thread_state().recent_artp;
    // A counting call of tree_puts or finish_tree may have left show false.
    show = true;
    // every line starts one column in, as the first one after the legend
    for (const tree_line& t : draw_thread(root)) {
        if (check_page_line()) break;
        putchar(' ');
        // 80 columns give 15 levels, which is 75 columns after the leading blank; deeper levels
        // are cut off.
        tree_line w = window_columns(t, 0, std::max(1, (term_state().COLS - 1) / 5));
        put_tree_line(w);
        putchar('\n');
    }
    tree_recent = keep_recent;
}

} // namespace vonk
