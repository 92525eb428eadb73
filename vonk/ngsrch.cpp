// Group search at the newsgroup prompt and near misses for typed names.
#include "ngsrch.h"

#include "final.h"
#include "hash.h"
#include "ngdata.h"
#include "rcln.h"
#include "rcstuff.h"
#include "ruv.h"
#include "sw.h"
#include "term.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vonk {

// Finds a newsgroup in two ways: by pattern over the .newsrc rows, and by edit distance over the
// active list. ng_search compiles the pattern through ng_comp and moves top_state().ng from row to
// row, so the row it stops on is the result. find_close_match has check_distance gather the
// nearest names, then takes a single one or lets get_near_miss ask. Pattern, flag and candidates
// live in the one GroupSearchState, which lets an empty pattern repeat the last search.
static GroupSearchState the_group_search;
GroupSearchState& group_search_state() {
    return the_group_search;
}

void ngsrch_init() {
    init_compex(&group_search_state().ngcompex);
}

// An empty pattern keeps the one compiled before and fails only when there is none. Otherwise the
// wildcards are rewritten for compile: comp.* becomes comp\..* while other characters, the
// backslash too, pass unchanged.
const char* ng_comp(COMPEX* c, const char* pattern, bool regex, bool fold) {
    if (!*pattern) return c->code ? nullptr : "No previous search pattern";
    std::string p;
    for (const char* s = pattern; *s; s++) {
        if (*s == '*')
            p += ".*";
        else if (*s == '.')
            p += "\\.";
        else if (*s == '?')
            p += '.';
        else
            p += *s;
    }
    return compile(c, p.c_str(), regex, fold);
}

bool ng_wanted() {
    return execute(&group_search_state().ngcompex, rc_name(top_state().ng)) != nullptr;
}

int ng_search(CommandLine& line, char* patbuf, bool get_cmd) {
    char dir = *patbuf;
    if (get_cmd && patbuf == line.text && !finish_command(line, false)) return NGS_ABORT;
    int_count = 0;
    char* s = patbuf + 1;
    while (*s == ' ')
        s++;
    char* pattern = s;
    // A new pattern drops the earlier r; a bare / keeps it along with the old pattern.
    if (*s) group_search_state().ng_doread = false;
    for (; *s; s++) {
        if (*s == '\\' && s[1]) {
            s++;
            continue;
        }
        if (*s == dir) {
            *s++ = '\0';
            if (strchr(s, 'r')) group_search_state().ng_doread = true;
            break;
        }
    }
    if (const char* err = ng_comp(&group_search_state().ngcompex, pattern, true, true)) {
        printf("\n%s\n", err);
        return NGS_ERROR;
    }
    fputs("\nSearching...", stdout);
    fflush(stdout);
    for (;;) {
        // nextrcline is a position between the last row and the first, which makes the walk a
        // ring: with three rows, forward goes 2, 3, 0 and backward 0, 3, 2.
        if (dir == '?') {
            if (top_state().ng == 0)
                top_state().ng = newsrc_state().nextrcline;
            else
                top_state().ng--;
        } else if (++top_state().ng > newsrc_state().nextrcline)
            top_state().ng = 0;
        if (int_count) {
            int_count = 0;
            return NGS_INTR;
        }
        // Coming round to current_ng ends the search without testing that row. This stands before
        // the skip below, or a fruitless search would never end if current_ng equalled nextrcline.
        if (top_state().ng == newsrc_state().current_ng) return NGS_NOTFOUND;
        if (top_state().ng == newsrc_state().nextrcline ||
            newsrc_state().toread[top_state().ng] < 0 || !ng_wanted())
            continue;
        if (newsrc_state().toread[top_state().ng] == 0) set_toread(top_state().ng);
        if (newsrc_state().toread[top_state().ng] > 0) return NGS_FOUND;
        if (newsrc_state().toread[top_state().ng] == 0) {
            if (group_search_state().ng_doread) return NGS_FOUND;
            printf("\n[0 unread in %s -- skipping]", rc_name(top_state().ng));
            fflush(stdout);
        }
    }
}

// ------------------------------------------------------------ near misses

// The distance, computing only until every value of a row exceeds `limit`
// (the last value of that row is then returned, itself over the limit).
static int edit_limited(const char* a, int la, const char* b, int lb, int limit) {
    if (la == 0) return lb * group_search_state().insert_cost;
    if (lb == 0) return la * group_search_state().delete_cost;
    // Three rows are enough, since a swap looks back two. The buffer is shared by successive calls
    // and only grows; prev2 holds leftovers while j is 1, hence the j > 1 in the swap test.
    static std::vector<int> rows;
    auto w = static_cast<size_t>(la + 1);
    if (rows.size() < 3 * w) rows.resize(3 * w);
    int* prev2 = rows.data();
    int* prev = prev2 + w;
    int* cur = prev + w;
    for (int i = 0; i <= la; i++)
        prev[i] = i;
    for (int j = 1; j <= lb; j++) {
        char bj = b[j - 1];
        cur[0] = j;
        int low = j;
        for (int i = 1; i <= la; i++) {
            int v = prev[i - 1] + (a[i - 1] != bj);
            int del = prev[i] + 1;
            int ins = cur[i - 1] + 1;
            if (del < v) v = del;
            if (ins < v) v = ins;
            // Two neighbouring letters exchanged count as one edit: for comp and cmop, at i = 3
            // and j = 3, prev2[1] is 0 and v drops from 2 to 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == bj && prev2[i - 2] + 1 < v)
                v = prev2[i - 2] + 1;
            cur[i] = v;
            if (v < low) low = v;
        }
        // No later row can come back within the limit, not even by a swap: the row before had a
        // minimum of at least limit, and a swap adds one to it.
        if (low > limit) return cur[la];
        int* t = prev2;
        prev2 = prev;
        prev = cur;
        cur = t;
    }
    return prev[la];
}

int edit_distn(const char* a, int la, const char* b, int lb) {
    return edit_limited(a, la, b, lb, 7);
}

// Names kept in ngptrs share the distance best_match: a nearer one empties the list, an equal one
// joins it, a farther one is dropped.
static int check_distance(HASHDATUM* data, int) {
    const char* line = data->dat_ptr;
    int len = 0;
    while (static_cast<unsigned>(len) < data->dat_len && line[len] != ' ' && line[len] != '\n')
        len++;
    if (std::abs(len - group_search_state().nglen) > 5) return 0;
    // distances above the best so far are dropped anyway: stop there
    int d = edit_limited(reader_state().ngname.c_str(), group_search_state().nglen, line, len,
                         std::min(7, group_search_state().best_match));
    if (d > 7) return 0;
    if (d < group_search_state().best_match) {
        group_search_state().ngptrs.clear();
        group_search_state().best_match = d;
    } else if (d > group_search_state().best_match)
        return 0;
    std::string name(line, static_cast<size_t>(len));
    // Nine at most, since get_near_miss offers each by a single digit.
    if (group_search_state().ngptrs.size() < 9 && safe_ngname(name.c_str()))
        group_search_state().ngptrs.push_back(name);
    return 0;
}

bool find_close_match(CommandLine& line) {
    if (!active_state().acthash) return false;
    group_search_state().ngptrs.clear();
    // Far above any distance accepted, so the first close name replaces it.
    group_search_state().best_match = 1 << 20;
    group_search_state().nglen = static_cast<int>(reader_state().ngname.size());
    hashwalk(active_state().acthash, check_distance, 0);
    if (group_search_state().ngptrs.empty()) return false;
    if (group_search_state().ngptrs.size() == 1) {
        printf(switches().verbose ? "(I assume you meant %s)\n" : "(Using %s)\n",
               group_search_state().ngptrs[0].c_str());
        set_ngname(group_search_state().ngptrs[0].c_str());
        return true;
    }
    return get_near_miss(line);
}

bool get_near_miss(CommandLine& line) {
    if (switches().verbose) fputs("However, here are some close matches:\n", stdout);
    std::string answers;
    for (size_t i = 0; i < group_search_state().ngptrs.size(); i++) {
        printf("  %d.  %s\n", static_cast<int>(i + 1), group_search_state().ngptrs[i].c_str());
        answers += static_cast<char>('1' + i);
    }
    answers += 'n';
    for (;;) {
        char c = in_char(line, switches().verbose ? "Which of these would you like?" : "Which?",
                         'A', answers.c_str());
        printcmd(line);
        putchar('\n');
        if (c >= '1' && c < static_cast<char>('1' + group_search_state().ngptrs.size())) {
            set_ngname(group_search_state().ngptrs[static_cast<size_t>(c - '1')].c_str());
            return true;
        }
        // strchr also finds the closing null, so c is tested too, lest a null count as no.
        if (strchr("nNqQxX", c) && c) return false;
        if (c == 'h' || c == 'H') {
            fputs(switches().verbose
                      ? "  You entered an illegal newsgroup name, and these are the nearest "
                        "possible\n  matches.  If you want one of these, then enter its number.  "
                        "Otherwise\n  just say 'n'.\n"
                      : "Illegal newsgroup, enter a number or 'n'.\n",
                  stdout);
            continue;
        }
        fputs("Type h for help.\n", stdout);
    }
}

} // namespace vonk
