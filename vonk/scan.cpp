// Scan contexts and entry ordering: the part of the scan engine that knows
// nothing of the screen.
#include "scan.h"

#include <algorithm>
#include <cstdio>

namespace vonk {

scan_mode_ops s_mode_ops[5];
std::vector<scan_context_rec> s_contexts;
int s_num_contexts = 0;
int s_cur_context = -1;
scan_context_rec s_cur;
bool s_order_changed = false;

namespace {

void s_init_context(int n, int type) {
    if (n < 0 || n >= s_num_contexts) {
        printf("s_init_context: illegal context number %d!\n", n);
        return;
    }
    scan_context_rec& c = s_contexts[n];
    std::vector<page_ent_rec> pages = std::move(c.page_ents);
    c = scan_context_rec{};
    c.type = type;
    pages.assign(256, page_ent_rec{});
    c.page_ents = std::move(pages);
}

int compare(int a, int b) {
    int (*cmp)(int, int) = nullptr;
    if (s_cur.type == S_ART || s_cur.type == S_VIRT) cmp = s_mode_ops[s_cur.type].compare;
    return cmp ? cmp(a, b) : a - b;
}

void sort_if_changed() {
    if (s_order_changed) s_sort();
}

int position(int ent) {
    if (ent <= 0 || ent >= s_cur.ent_index_max) return -1;
    return s_cur.ent_index[static_cast<size_t>(ent)];
}

} // namespace

int s_new_context(int type) {
    int n = 0;
    while (n < s_num_contexts && s_contexts[static_cast<size_t>(n)].type != S_FREE)
        n++;
    if (n == s_num_contexts) {
        s_contexts.emplace_back();
        s_num_contexts++;
    }
    s_init_context(n, type);
    return n;
}

void s_change_context(int n) {
    if (n < 0 || n >= s_num_contexts) {
        printf("s_change_context: bad context number %d!\n", n);
        return;
    }
    s_cur = s_contexts[static_cast<size_t>(n)];
    s_cur_context = n;
}

void s_save_context() {
    if (s_cur_context < 0 || s_cur_context >= s_num_contexts) return;
    s_contexts[static_cast<size_t>(s_cur_context)] = s_cur;
}

void s_delete_context(int n) {
    if (n < 0 || n >= s_num_contexts) {
        printf("s_delete_context: illegal context number %d!\n", n);
        return;
    }
    // only the live copy of the context being deleted goes with it
    if (n == s_cur_context) s_order_clean();
    scan_context_rec& c = s_contexts[static_cast<size_t>(n)];
    c.ent_sort.clear();
    c.ent_index.clear();
    c.ent_sort_max = c.ent_sorted_max = c.ent_index_max = -1;
    c.type = S_FREE;
}

void s_order_add(int ent) {
    if (ent <= 0) return;
    if (ent >= s_cur.ent_index_max) {
        // the next multiple of 100 above the entry number
        int size = (ent / 100 + 1) * 100;
        s_cur.ent_index.resize(static_cast<size_t>(size), -1);
        s_cur.ent_index_max = size;
    }
    if (s_cur.ent_index[static_cast<size_t>(ent)] >= 0) return;
    int at = ++s_cur.ent_sort_max;
    if (at % 100 == 0) s_cur.ent_sort.reserve(static_cast<size_t>(at + 100));
    s_cur.ent_sort.push_back(ent);
    s_cur.ent_index[static_cast<size_t>(ent)] = at;
    s_order_changed = true;
}

void s_sort() {
    std::vector<int>& v = s_cur.ent_sort;
    auto less = [](int a, int b) { return compare(a, b) < 0; };
    // a heap sort, as the order has always been: no extra memory per entry
    std::make_heap(v.begin(), v.end(), less);
    std::sort_heap(v.begin(), v.end(), less);
    for (size_t i = 0; i < v.size(); i++)
        s_cur.ent_index[static_cast<size_t>(v[i])] = static_cast<int>(i);
    s_cur.ent_sorted_max = s_cur.ent_sort_max;
    s_order_changed = false;
}

void s_order_clean() {
    s_cur.ent_sort.clear();
    s_cur.ent_sort.shrink_to_fit();
    s_cur.ent_index.clear();
    s_cur.ent_index.shrink_to_fit();
    s_cur.ent_sort_max = s_cur.ent_sorted_max = s_cur.ent_index_max = -1;
}

int s_first() {
    sort_if_changed();
    return s_cur.ent_sort_max < 0 ? 0 : s_cur.ent_sort[0];
}

int s_last() {
    sort_if_changed();
    return s_cur.ent_sort_max < 0 ? 0 : s_cur.ent_sort[static_cast<size_t>(s_cur.ent_sort_max)];
}

int s_next(int ent) {
    sort_if_changed();
    int at = position(ent);
    if (at < 0 || at >= s_cur.ent_sort_max) return 0;
    return s_cur.ent_sort[static_cast<size_t>(at + 1)];
}

int s_prev(int ent) {
    sort_if_changed();
    int at = position(ent);
    if (at <= 0) return 0;
    return s_cur.ent_sort[static_cast<size_t>(at - 1)];
}

bool s_eligible(int ent) {
    if (s_cur.type < S_ART || s_cur.type > S_VIRT) {
        fputs("s_eligible: current type is bad!\n", stdout);
        return false;
    }
    bool (*elig)(int) = s_mode_ops[s_cur.type].eligible;
    return elig ? elig(ent) : true;
}

int s_next_elig(int ent) {
    while ((ent = s_next(ent)) != 0)
        if (s_eligible(ent)) return ent;
    return 0;
}

int s_prev_elig(int ent) {
    while ((ent = s_prev(ent)) != 0)
        if (s_eligible(ent)) return ent;
    return 0;
}

} // namespace vonk
