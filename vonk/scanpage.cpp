// Filling the page of the current scan context and moving between pages.
#include "scan.h"

#include <cstddef>
#include <vector>

namespace vonk {

namespace {

// Chooses which entries of the current scan context make up the page, and moves the page and the
// pointer. s_fillpage() is the way in for a redraw: it keeps what it can through s_refillpage(),
// falls back to filling upwards from the top entry, and last asks the mode's fill_failed hook.
// Pages are built by append(), so page_ents[0] to page_ents[bot_ent] is the valid part and a
// bot_ent of -1 means an empty page. Entry numbers start at 1, and 0 stands for no entry.
int list_lines() {
    return scan_state().scr_height - scan_state().s_cur.top_lines - scan_state().s_cur.bot_lines;
}

// A page that came out shorter pulls the pointer up to its last entry, or to 0 when it is empty.
void clamp_pointer() {
    if (scan_state().s_cur.ptr_page_line > scan_state().s_cur.bot_ent)
        scan_state().s_cur.ptr_page_line =
            static_cast<short>(scan_state().s_cur.bot_ent < 0 ? 0 : scan_state().s_cur.bot_ent);
}

int used_lines() {
    if (scan_state().s_cur.bot_ent < 0) return 0;
    const page_ent_rec& last =
        scan_state().s_cur.page_ents[static_cast<size_t>(scan_state().s_cur.bot_ent)];
    return last.start_line + last.lines;
}

// Appends the entry when it fits; false when it does not.
bool append(int ent) {
    int lines = s_ent_lines(ent);
    // Two limits hold: the index must stay inside the page_size slots that start_page() provided,
    // and the entry must fit whole. With 22 list lines and 21 used, a two-line entry is refused.
    if (scan_state().s_cur.bot_ent + 1 >= scan_state().s_cur.page_size ||
        used_lines() + lines > list_lines())
        return false;
    // Taken before bot_ent is raised, because used_lines() reads the entry bot_ent points at.
    int start = used_lines();
    page_ent_rec& p =
        scan_state().s_cur.page_ents[static_cast<size_t>(++scan_state().s_cur.bot_ent)];
    p = page_ent_rec{ent, static_cast<short>(lines), static_cast<short>(start), 0};
    return true;
}

void start_page() {
    if (scan_state().s_cur.page_ents.size() < static_cast<size_t>(scan_state().s_cur.page_size))
        scan_state().s_cur.page_ents.resize(static_cast<size_t>(scan_state().s_cur.page_size));
    scan_state().s_cur.bot_ent = -1;
    // Marks at 0 make s_refresh() redraw both columns from the first entry on.
    scan_state().s_cur.ref_status = scan_state().s_cur.ref_desc = 0;
}

void fill_after(int ent) {
    for (int e = s_next_elig(ent); e && append(e); e = s_next_elig(e)) {
    }
}

bool page_all_eligible() {
    for (int i = 0; i <= scan_state().s_cur.bot_ent; i++)
        if (!s_eligible(scan_state().s_cur.page_ents[static_cast<size_t>(i)].entnum)) return false;
    return true;
}

} // namespace

int s_ent_lines(int ent) {
    int (*lines)(int) = scan_state().s_cur.type >= S_ART && scan_state().s_cur.type <= S_VIRT
                            ? scan_state().s_mode_ops[scan_state().s_cur.type].ent_lines
                            : nullptr;
    // A mode without the hook, and a hook result below 1, count as one line, so that each appended
    // entry moves the fill forward.
    int n = lines ? lines(ent) : 1;
    return n < 1 ? 1 : n;
}

// A negative ent starts at the first entry, 0 fails, and an ineligible one gives way to the next
// eligible. On failure the old page is already gone, since start_page() runs first, while top_ent
// keeps its value.
bool s_fillpage_forward(int ent) {
    start_page();
    if (ent < 0) ent = s_first();
    if (!ent) return false;
    if (!s_eligible(ent)) ent = s_next_elig(ent);
    if (!ent || !append(ent)) return false;
    fill_after(ent);
    scan_state().s_cur.top_ent = scan_state().s_cur.page_ents[0].entnum;
    clamp_pointer();
    return true;
}

bool s_fillpage_backward(int ent) {
    start_page();
    if (ent < 1) ent = s_last();
    if (!ent) return false;
    if (!s_eligible(ent)) ent = s_prev_elig(ent);
    if (!ent) return false;
    // collect upwards while they fit, then lay them out top to bottom
    std::vector<int> ents;
    // Heights are summed with the same limits as in append(), so the second pass, in reverse
    // order, finds room for what was collected here.
    int lines = 0;
    for (int e = ent; e && static_cast<int>(ents.size()) < scan_state().s_cur.page_size;
         e = s_prev_elig(e)) {
        int n = s_ent_lines(e);
        if (lines + n > list_lines()) break;
        lines += n;
        ents.push_back(e);
    }
    if (ents.empty()) return false;
    for (auto it = ents.rbegin(); it != ents.rend(); ++it)
        append(*it);
    scan_state().s_cur.top_ent = scan_state().s_cur.page_ents[0].entnum;
    clamp_pointer();
    return true;
}

bool s_refillpage() {
    const page_ent_rec* pe = scan_state().s_cur.page_ents.data();
    if (scan_state().s_cur.bot_ent < 1 || pe[0].entnum != scan_state().s_cur.top_ent ||
        !s_eligible(scan_state().s_cur.top_ent) || pe[0].start_line != 0 ||
        pe[0].lines != s_ent_lines(scan_state().s_cur.top_ent))
        return s_fillpage_forward(scan_state().s_cur.top_ent);
    int keep = 0;
    // Finds the leading run whose neighbours and heights still hold. If entry 7 of a page 5, 6, 7,
    // 8 has become ineligible, s_next_elig(6) gives 8, so keep stops at index 1 and the fill goes
    // on with 8.
    while (keep < scan_state().s_cur.bot_ent) {
        const page_ent_rec& next = pe[keep + 1];
        if (s_next_elig(pe[keep].entnum) != next.entnum || next.lines != s_ent_lines(next.entnum))
            break;
        keep++;
    }
    scan_state().s_cur.bot_ent = keep;
    fill_after(pe[keep].entnum);
    scan_state().s_cur.ref_status = scan_state().s_cur.ref_desc = static_cast<short>(keep);
    clamp_pointer();
    return true;
}

// Returns 1 for a filled page, 0 when the context has no first entry, and -1 when both fills fail
// and the hook is unset or answers false. A hook that answers true starts the loop over.
int s_fillpage() {
    for (;;) {
        scan_state().s_cur.refill = false;
        if (scan_state().s_cur.top_ent <= 0) {
            scan_state().s_cur.top_ent = s_first();
            if (!scan_state().s_cur.top_ent) return 0;
        }
        bool ok = s_refillpage() || s_fillpage_backward(scan_state().s_cur.top_ent);
        if (ok && page_all_eligible()) return 1;
        if (ok) continue; // eligibility changed while filling: again
        bool (*failed)() = scan_state().s_cur.type >= S_ART && scan_state().s_cur.type <= S_VIRT
                               ? scan_state().s_mode_ops[scan_state().s_cur.type].fill_failed
                               : nullptr;
        if (!failed || !failed()) return -1;
    }
}

void s_go_next_page() {
    if (scan_state().s_cur.bot_ent < 0) return;
    int e = s_next_elig(
        scan_state().s_cur.page_ents[static_cast<size_t>(scan_state().s_cur.bot_ent)].entnum);
    if (!e || !s_fillpage_forward(e)) return;
    scan_state().s_cur.ptr_page_line = 0;
}

// The upward fill can run out of entries: with three one-line entries above and ten list lines it
// gives a page of three. Filling forward again from that top adds the seven that follow.
void s_go_prev_page() {
    if (scan_state().s_cur.bot_ent < 0) return;
    int e = s_prev_elig(scan_state().s_cur.page_ents[0].entnum);
    if (!e || !s_fillpage_backward(e)) return;
    // fill the rest of the page forward from the new top
    s_fillpage_forward(scan_state().s_cur.top_ent);
    scan_state().s_cur.ref_all = true;
    scan_state().s_cur.ptr_page_line = 0;
}

bool s_go_top_ents() {
    int e = s_first();
    if (!e) fputs("s_go_top_ents(): no first entry\n", stdout);
    if (e && !s_eligible(e)) e = s_next_elig(e);
    scan_state().s_cur.top_ent = e ? e : 1;
    scan_state().s_cur.bot_ent = -1; // nothing of the old page is kept
    bool shown = s_fillpage() > 0;
    scan_state().s_cur.ptr_page_line = 0;
    return shown;
}

bool s_go_bot_ents() {
    int e = s_last();
    if (!e || !s_fillpage_backward(e)) return false;
    scan_state().s_cur.ptr_page_line = static_cast<short>(scan_state().s_cur.bot_ent);
    return true;
}

void s_go_top_page() {
    scan_state().s_cur.ptr_page_line = 0;
}

// An empty page has a bot_ent of -1, which must not reach the pointer, as it is used as an index
// into page_ents.
void s_go_bot_page() {
    scan_state().s_cur.ptr_page_line =
        static_cast<short>(scan_state().s_cur.bot_ent < 0 ? 0 : scan_state().s_cur.bot_ent);
}

const char* s_place_word() {
    bool before =
        scan_state().s_cur.bot_ent >= 0 && s_prev_elig(scan_state().s_cur.page_ents[0].entnum) != 0;
    bool after =
        scan_state().s_cur.bot_ent >= 0 &&
        s_next_elig(
            scan_state().s_cur.page_ents[static_cast<size_t>(scan_state().s_cur.bot_ent)].entnum) !=
            0;
    if (after) return before ? "-MIDDLE-" : "-TOP-";
    return before ? "-BOTTOM-" : "-ALL-";
}

} // namespace vonk
