// Arithmetic on the read lists of .newsrc lines.
#include "rcln.h"

#include "ngdata.h"
#include "rcstuff.h"
#include "sw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vonk {

static NewsrcLineState the_newsrc_lines;
NewsrcLineState& newsrc_line_state() {
    return the_newsrc_lines;
}

static art_num number_at(const char*& p) {
    long v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v < 2147483647L / 10) v = v * 10 + (*p - '0');
        p++;
    }
    return static_cast<art_num>(v);
}

std::vector<ReadItem> parse_readlist(const char* list) {
    std::vector<ReadItem> items;
    const char* p = list;
    while (*p == ' ' || *p == '\t')
        p++;
    while (*p) {
        if (*p < '0' || *p > '9') {
            p++;
            continue;
        }
        ReadItem it{};
        it.lo = it.hi = number_at(p);
        if (*p == '-' && p[1] >= '0' && p[1] <= '9') {
            p++;
            it.hi = number_at(p);
            it.range = true;
        }
        items.push_back(it);
        while (*p && *p != ',')
            p++;
        if (*p == ',') p++;
    }
    return items;
}

std::string prange(art_num a, art_num b) {
    if (a == b) return std::to_string(static_cast<long>(a));
    return std::to_string(static_cast<long>(a)) + "-" + std::to_string(static_cast<long>(b));
}

std::string format_readlist(const std::vector<ReadItem>& items) {
    std::string s = " ";
    for (size_t i = 0; i < items.size(); i++) {
        if (i) s += ',';
        // a range written "5-5" stays so
        if (items[i].range)
            s += std::to_string(static_cast<long>(items[i].lo)) + "-" +
                 std::to_string(static_cast<long>(items[i].hi));
        else
            s += prange(items[i].lo, items[i].hi);
    }
    return s;
}

static void reset_group(int r, art_num highest) {
    if (!newsrc_line_state().sg_quiet_toread)
        printf("\nSomebody reset %s--assuming nothing read.\n", rc_name(r));
    newsrc_state().toread[r] = highest;
    set_rc_list(r, "");
    newsrc_state().paranoid = true;
    reader_state().rc_changed = true;
}

void set_toread(int r) {
    art_num known_first = newsrc_state().abs1st[r];
    art_num highest = getngsize(r);
    if (highest == TR_BOGUS) {
        if (!newsrc_line_state().sg_quiet_toread)
            printf("\nInvalid (bogus) newsgroup found: %s\n", rc_name(r));
        newsrc_state().paranoid = true;
        newsrc_state().toread[r] = TR_BOGUS;
        return;
    }
    if (!known_first) {
        char all[48];
        snprintf(all, sizeof all, " 1-%ld", static_cast<long>(highest));
        if (strcmp(rc_list(r), all)) checkexpired(r, newsrc_state().abs1st[r]);
    }
    long unread = highest;
    art_num h = highest;
    for (const ReadItem& it : parse_readlist(rc_list(r))) {
        if (it.hi > h) {
            if (static_cast<long>(it.hi) > static_cast<long>(h) + 100) {
                reset_group(r, highest);
                return;
            }
            newsrc_state().ngmax[r] = it.hi;
            unread += it.hi - h;
            h = it.hi;
        }
        if (it.range)
            unread -= static_cast<long>(it.hi) - it.lo + 1;
        else if (it.lo)
            unread--;
    }
    if (unread < 0) {
        reset_group(r, highest);
        return;
    }
    newsrc_state().toread[r] = unread;
    if (newsrc_state().rcchar[r] == '!') newsrc_state().toread[r] = TR_UNSUB;
}

std::string expired_list(const char* list, art_num first) {
    const char* p = list;
    while (*p == ' ' || *p == '\t')
        p++;
    art_num b = 0;
    const char* rest = nullptr;
    while (*p) {
        const char* item = p;
        if (*p < '0' || *p > '9') break;
        art_num lo = number_at(p);
        if (lo > first) {
            rest = item;
            break;
        }
        b = lo;
        if (*p == '-') {
            const char* upper = ++p;
            art_num hi = number_at(p);
            if (hi > first) {
                // the range holds `first`: it now starts at 1
                if (b == 1) return list;
                return std::string(" 1-") + upper;
            }
            b = hi;
        }
        while (*p && *p != ',')
            p++;
        if (*p == ',') p++;
    }
    char head[48];
    snprintf(head, sizeof head, " 1-%ld", static_cast<long>(b == first ? first : first - 1));
    std::string s = head;
    if (rest && *rest) s += std::string(",") + rest;
    return s;
}

void checkexpired(int r, art_num first) {
    if (first < 2) return;
    std::string s = expired_list(rc_list(r), first);
    if (s != rc_list(r)) {
        set_rc_list(r, s);
        reader_state().rc_changed = true;
    }
}

void catch_up(int r, int keep) {
    art_num highest = getngsize(r);
    if (highest < 0) return;
    if (keep > 0) {
        if (switches().verbose)
            printf("\nMarking all but %d articles in %s as read.\n", keep, rc_name(r));
        else
            printf("\nAll but %d marked as read.\n", keep);
        checkexpired(r, highest - keep + 1);
        set_toread(r);
    } else {
        if (switches().verbose)
            printf("\nMarking %s as all read.\n", rc_name(r));
        else
            fputs("\nMarked read\n", stdout);
        char list[48];
        snprintf(list, sizeof list, " 1-%ld", static_cast<long>(highest));
        set_rc_list(r, list);
        newsrc_state().toread[r] = 0;
    }
    reader_state().rc_changed = true;
    write_rc();
}

int addartnum(art_num n, const char* group) {
    if (n <= 0 || n == 2147483647) return 0;
    int r = find_ng(group);
    if (r >= newsrc_state().nextrcline || newsrc_state().rcnums[r] <= 0 ||
        newsrc_state().toread[r] == TR_BOGUS)
        return 0;
    if (!newsrc_state().abs1st[r]) set_toread(r);
    std::vector<ReadItem> items = parse_readlist(rc_list(r));
    size_t k = 0;
    while (k < items.size() && items[k].lo <= n)
        k++;
    if (k > 0 && items[k - 1].hi >= n) return 0;
    bool join_prev = k > 0 && items[k - 1].hi == n - 1;
    bool join_next = k < items.size() && items[k].lo == n + 1;
    if (join_prev && join_next) {
        items[k - 1].hi = items[k].hi;
        items[k - 1].range = true;
        items.erase(items.begin() + static_cast<long>(k));
    } else if (join_prev) {
        items[k - 1].hi = n;
        items[k - 1].range = true;
    } else if (join_next) {
        items[k].lo = n;
        items[k].range = true;
    } else
        items.insert(items.begin() + static_cast<long>(k), ReadItem{n, n, false});
    set_rc_list(r, format_readlist(items));
    if (newsrc_state().toread[r] > 0) newsrc_state().toread[r]--;
    reader_state().rc_changed = true;
    return 0;
}

void subartnum(art_num n, const char* group) {
    if (n <= 0 || n == 2147483647) return;
    int r = find_ng(group);
    if (r >= newsrc_state().nextrcline || newsrc_state().rcnums[r] <= 0) return;
    std::vector<ReadItem> items = parse_readlist(rc_list(r));
    size_t k = 0;
    while (k < items.size() && !(items[k].lo <= n && n <= items[k].hi))
        k++;
    if (k == items.size()) return;
    ReadItem it = items[k];
    items.erase(items.begin() + static_cast<long>(k));
    auto piece = [](art_num a, art_num b) { return ReadItem{a, b, a != b}; };
    if (it.lo != it.hi) {
        std::vector<ReadItem> parts;
        if (n > it.lo) parts.push_back(piece(it.lo, n - 1));
        if (n < it.hi) parts.push_back(piece(n + 1, it.hi));
        items.insert(items.begin() + static_cast<long>(k), parts.begin(), parts.end());
    }
    set_rc_list(r, format_readlist(items));
    if (newsrc_state().toread[r] >= 0) newsrc_state().toread[r]++;
    reader_state().rc_changed = true;
}

} // namespace vonk
