// Scan contexts and entry ordering: the part of the scan engine that knows
// nothing of the screen.
#include "scan.h"

#include <algorithm>
#include <cstdio>

namespace vonk {

// Hands out numbered scan contexts and keeps the entries of the current one in display order.
// s_change_context copies a saved slot into s_cur, the ordering functions work on that copy alone,
// and s_save_context writes it back, so a change of context without a save first loses what was
// done. Entries are numbered from 1, with 0 meaning none. Adding an entry only appends it and
// raises s_order_changed; s_first, s_last, s_next and s_prev sort before they answer.
static ScanState the_scan_state;
ScanState& scan_state() {
    return the_scan_state;
}

namespace {

void s_init_context(int n, int type) {
    if (n < 0 || n >= scan_state().s_num_contexts) {
        printf("s_init_context: illegal context number %d!\n", n);
        return;
    }
    scan_context_rec& c = scan_state().s_contexts[n];
    // The page vector is moved out before the reset so that its storage is used again; its 256
    // slots match the default page_size.
    std::vector<page_ent_rec> pages = std::move(c.page_ents);
    c = scan_context_rec{};
    c.type = type;
    pages.assign(256, page_ent_rec{});
    c.page_ents = std::move(pages);
}

// Only article and virtual scan may order by their own function; group and help scan, and a mode
// whose slot is null, go by entry number.
int compare(int a, int b) {
    int (*cmp)(int, int) = nullptr;
    if (scan_state().s_cur.type == S_ART || scan_state().s_cur.type == S_VIRT)
        cmp = scan_state().s_mode_ops[scan_state().s_cur.type].compare;
    return cmp ? cmp(a, b) : a - b;
}

void sort_if_changed() {
    if (scan_state().s_order_changed) s_sort();
}

int position(int ent) {
    if (ent <= 0 || ent >= scan_state().s_cur.ent_index_max) return -1;
    return scan_state().s_cur.ent_index[static_cast<size_t>(ent)];
}

} // namespace

// Takes the first freed slot before growing the vector. Slots are never removed, so the numbers of
// other contexts stay valid.
int s_new_context(int type) {
    int n = 0;
    while (n < scan_state().s_num_contexts &&
           scan_state().s_contexts[static_cast<size_t>(n)].type != S_FREE)
        n++;
    if (n == scan_state().s_num_contexts) {
        scan_state().s_contexts.emplace_back();
        scan_state().s_num_contexts++;
    }
    s_init_context(n, type);
    return n;
}

void s_change_context(int n) {
    if (n < 0 || n >= scan_state().s_num_contexts) {
        printf("s_change_context: bad context number %d!\n", n);
        return;
    }
    scan_state().s_cur = scan_state().s_contexts[static_cast<size_t>(n)];
    scan_state().s_cur_context = n;
}

void s_save_context() {
    if (scan_state().s_cur_context < 0 || scan_state().s_cur_context >= scan_state().s_num_contexts)
        return;
    scan_state().s_contexts[static_cast<size_t>(scan_state().s_cur_context)] = scan_state().s_cur;
}

void s_delete_context(int n) {
    if (n < 0 || n >= scan_state().s_num_contexts) {
        printf("s_delete_context: illegal context number %d!\n", n);
        return;
    }
    // only the live copy of the context being deleted goes with it
    if (n == scan_state().s_cur_context) s_order_clean();
    scan_context_rec& c = scan_state().s_contexts[static_cast<size_t>(n)];
    c.ent_sort.clear();
    c.ent_index.clear();
    c.ent_sort_max = c.ent_sorted_max = c.ent_index_max = -1;
    c.type = S_FREE;
}

void s_order_add(int ent) {
    if (ent <= 0) return;
    // ent_index_max counts slots, so entry 100 needs more than 100 of them: (100 / 100 + 1) * 100
    // gives 200. It starts at -1, which makes the first entry allocate.
    if (ent >= scan_state().s_cur.ent_index_max) {
        // the next multiple of 100 above the entry number
        int size = (ent / 100 + 1) * 100;
        scan_state().s_cur.ent_index.resize(static_cast<size_t>(size), -1);
        scan_state().s_cur.ent_index_max = size;
    }
    // An entry that already has a position is left alone, so adding one twice changes nothing.
    if (scan_state().s_cur.ent_index[static_cast<size_t>(ent)] >= 0) return;
    int at = ++scan_state().s_cur.ent_sort_max;
    if (at % 100 == 0) scan_state().s_cur.ent_sort.reserve(static_cast<size_t>(at + 100));
    scan_state().s_cur.ent_sort.push_back(ent);
    scan_state().s_cur.ent_index[static_cast<size_t>(ent)] = at;
    scan_state().s_order_changed = true;
}

// Sorts the live context, then rebuilds ent_index, since the positions given by s_order_add no
// longer hold. A heap sort does not keep equal entries in order, so a mode's compare has to break
// ties itself.
void s_sort() {
    std::vector<int>& v = scan_state().s_cur.ent_sort;
    auto less = [](int a, int b) { return compare(a, b) < 0; };
    // a heap sort, as the order has always been: no extra memory per entry
    std::make_heap(v.begin(), v.end(), less);
    std::sort_heap(v.begin(), v.end(), less);
    for (size_t i = 0; i < v.size(); i++)
        scan_state().s_cur.ent_index[static_cast<size_t>(v[i])] = static_cast<int>(i);
    scan_state().s_cur.ent_sorted_max = scan_state().s_cur.ent_sort_max;
    scan_state().s_order_changed = false;
}

void s_order_clean() {
    scan_state().s_cur.ent_sort.clear();
    scan_state().s_cur.ent_sort.shrink_to_fit();
    scan_state().s_cur.ent_index.clear();
    scan_state().s_cur.ent_index.shrink_to_fit();
    scan_state().s_cur.ent_sort_max = scan_state().s_cur.ent_sorted_max =
        scan_state().s_cur.ent_index_max = -1;
}

int s_first() {
    sort_if_changed();
    return scan_state().s_cur.ent_sort_max < 0 ? 0 : scan_state().s_cur.ent_sort[0];
}

int s_last() {
    sort_if_changed();
    return scan_state().s_cur.ent_sort_max < 0
               ? 0
               : scan_state().s_cur.ent_sort[static_cast<size_t>(scan_state().s_cur.ent_sort_max)];
}

int s_next(int ent) {
    sort_if_changed();
    int at = position(ent);
    // An entry outside the order has position -1 and the last one has ent_sort_max; both end the
    // walk with 0.
    if (at < 0 || at >= scan_state().s_cur.ent_sort_max) return 0;
    return scan_state().s_cur.ent_sort[static_cast<size_t>(at + 1)];
}

int s_prev(int ent) {
    sort_if_changed();
    int at = position(ent);
    if (at <= 0) return 0;
    return scan_state().s_cur.ent_sort[static_cast<size_t>(at - 1)];
}

bool s_eligible(int ent) {
    if (scan_state().s_cur.type < S_ART || scan_state().s_cur.type > S_VIRT) {
        fputs("s_eligible: current type is bad!\n", stdout);
        return false;
    }
    bool (*elig)(int) = scan_state().s_mode_ops[scan_state().s_cur.type].eligible;
    return elig ? elig(ent) : true;
}

int s_next_elig(int ent) {
    // The walk starts beyond ent, so a caller that also wants ent itself must test it first.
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
