// Opening, counting and closing the thread structure of the open group, and
// the moves of the current article in thread, subject and number order.
#include "rthread.h"

#include "bits.h"
#include "head.h"
#include "mt.h"
#include "ngdata.h"
#include "ov.h"
#include "rtselect.h"
#include "rtselpage.h"
#include "rttree.h"
#include "ruv.h"
#include "sw.h"
#include "thread.h"

#include <algorithm>

namespace vonk {

// Holds the one ThreadState and walks the links between articles: parent, first child, next
// sibling, next in subject. thread_open loads the data and thread_grow has count_subjects give the
// subjects their counts and visit marks before sorting. raw_next and raw_prev take one step in the
// order in force, next_art and prev_art pass over missing articles, and inc_art, dec_art and the
// visit moves add the tests for read and selected ones. artp and art must change together; past
// the end, artp is 0 and art is one above lastart.
static ThreadState the_threads;
ThreadState& thread_state() {
    return the_threads;
}

namespace {

// A ref of 0 ends each chain of links, so callers test for it before coming here.
article_rec& R(art_ref r) {
    return *rec_of(r);
}

bool missing(art_ref a) {
    return (R(a).flags & af_missing) != 0;
}

// A missing article fails even when read ones are let in. With sel_only, one bit in common with
// sel_mask is enough.
bool qualifies(art_ref a, bool sel_only, bool include_read) {
    const article_rec& r = R(a);
    if (r.flags & af_missing) return false;
    if (!include_read && (r.flags & af_read)) return false;
    return !sel_only || (r.flags & thread_state().sel_mask);
}

// Articles without a parent form the top generation, which starts at the subject's thread; one
// that has no subject either stands alone.
art_ref generation_first(art_ref a) {
    if (R(a).parent) return R(R(a).parent).first_child;
    return R(a).subject ? R(a).subject->thread : a;
}

// Follows the subject chain in an unthreaded group, bump_art's depth-first order in a threaded
// one, or siblings before children when breadth_first is on. Take A with replies B and C, where B
// has the reply D and C has E: breadth first gives A, B, C, D, E.
art_ref raw_next(art_ref a) {
    if (!top_state().ThreadedGroup) return R(a).next_in_subject;
    if (!switches().breadth_first) return bump_art(a);
    if (R(a).next_sibling) return R(a).next_sibling;
    art_ref gen = generation_first(a);
    // The generation is used up, so the search goes down from its first member that has a child:
    // from C back to B, and so to D.
    for (art_ref x = gen; x; x = R(x).next_sibling)
        if (R(x).first_child) return R(x).first_child;
    // Nothing lies below, so it climbs and looks under later siblings of each ancestor: from D up
    // to B, across to C, and down to E.
    for (art_ref p = R(gen).parent; p; p = R(p).parent)
        for (art_ref q = R(p).next_sibling; q; q = R(q).next_sibling)
            if (R(q).first_child) return R(q).first_child;
    return 0;
}

// Takes the last child at each level, which is where the depth-first order leaves this subtree.
art_ref last_descendant(art_ref a) {
    while (R(a).first_child) {
        a = R(a).first_child;
        while (R(a).next_sibling)
            a = R(a).next_sibling;
    }
    return a;
}

art_ref raw_prev(art_ref a) {
    if (!top_state().ThreadedGroup) {
        subject_rec* s = R(a).subject;
        if (!s || s->first_article == a) return 0;
        art_ref p = s->first_article;
        // The chain links forward only, so the predecessor is found by walking from the subject's
        // first article.
        while (p && R(p).next_in_subject != a)
            p = R(p).next_in_subject;
        return p;
    }
    // Undoes a bump_art step: the first of a generation follows its parent, any other follows the
    // last descendant of the sibling before it.
    art_ref first = generation_first(a);
    if (first == a) return R(a).parent;
    art_ref p = first;
    while (R(p).next_sibling != a && R(p).next_sibling)
        p = R(p).next_sibling;
    return last_descendant(p);
}

// With sel_mode 0 the subjects of one thread count as a single stop, so the rest of the run is
// passed over. In a list with threads X, X, Y, a step forward from the first X reaches Y, and one
// back from Y lands on the second X. This relies on a thread's subjects being neighbours in the
// list.
subject_rec* step_subj(subject_rec* s, bool forward) {
    subject_rec* n = forward ? s->next : s->prev;
    if (thread_state().sel_mode != 0 || !s->thread) return n;
    while (n && n->thread == s->thread)
        n = forward ? n->next : n->prev;
    return n;
}

// Finds the leftmost article exactly d levels below s, trying the next child when a branch is too
// short; 0 when no branch is deep enough.
art_ref descend(art_ref s, int d) {
    if (!d) return s;
    for (art_ref c = R(s).first_child; c; c = R(c).next_sibling)
        if (art_ref hit = descend(c, d - 1)) return hit;
    return 0;
}

art_ref descend_last(art_ref s, int d) {
    if (!d) return s;
    // Siblings link forward only, so the children are collected first and then tried from the last
    // one back.
    std::vector<art_ref> kids;
    for (art_ref c = R(s).first_child; c; c = R(c).next_sibling)
        kids.push_back(c);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (art_ref hit = descend_last(*it, d - 1)) return hit;
    return 0;
}

void past_end() {
    thread_state().artp = 0;
    reader_state().art = active_state().lastart + 1;
}

} // namespace

// A ref of 0 gives the same position as past_end: with lastart 120, art becomes 121.
void set_current(art_ref r) {
    thread_state().artp = r;
    reader_state().art = r ? article_num(r) : active_state().lastart + 1;
}

void thread_init() {
    // A positive switch is a request and turns into 1 or -1 by the outcome; zero and negative
    // values stay as they are. Later code tests for more than 0.
    if (switches().try_ov > 0) switches().try_ov = ov_init() ? 1 : -1;
    if (switches().try_mt > 0) switches().try_mt = mt_init() ? 1 : -1;
}

void thread_open() {
    msgid_table_open();
    // Subjects are still there from before, so the cached range is made empty. With firstart 100
    // it runs from 100 to 99, which makes the overview test below succeed and thread_grow count
    // from 100.
    if (top_state().ThreadedGroup && cache_state().first_subject) {
        cache_state().first_cached = read_marks_state().firstart;
        cache_state().last_cached = read_marks_state().firstart - 1;
        header_state().parsed_art = 0;
    }
    if (thread_state().sel_mode == 2)
        set_selector(2, selector().sel_artsort);
    else
        set_selector(selector().sel_threadmode, selector().sel_threadsort);
    // A false result ends the opening here, before any counting and sorting.
    if (switches().try_mt > 0 && !cache_state().first_subject && !mt_data()) return;
    // Only an empty cached range is filled. Without thread_always it gets the articles from
    // firstart on; if nothing is left there, as with lastart 90 and firstart 91, only absfirst is
    // asked for and the cache is marked as not covering the range.
    if (switches().try_ov > 0 && cache_state().first_cached > cache_state().last_cached) {
        if (switches().thread_always)
            ov_data(active_state().absfirst, active_state().lastart, false);
        else if (active_state().lastart < read_marks_state().firstart) {
            ov_data(active_state().absfirst, active_state().absfirst, false);
            cache_state().cached_all_in_range = false;
        } else
            ov_data(read_marks_state().firstart, active_state().lastart, false);
    }
    // Must come before thread_grow, whose count depends on the articles' flags.
    if (!overview_state().ov_opened) setmissingbits();
    thread_grow();
    // Cleared after thread_grow, so the articles loaded by the opening itself don't count as added
    // ones.
    thread_state().added_articles = 0;
    thread_state().sel_page_sp = nullptr;
    thread_state().sel_page_app = 0;
}

void thread_grow() {
    // Adds to the total, so several arrivals pile up. With lastart 120 and last_cached 115 it
    // grows by 5, and thread_always then caches 116 to 120.
    thread_state().added_articles += active_state().lastart - cache_state().last_cached;
    if (thread_state().added_articles && switches().thread_always)
        cache_range(cache_state().last_cached + 1, active_state().lastart);
    // Comes before the sort, which can then use the fresh counts and dates.
    count_subjects(1);
    if (thread_state().have_artptr_list)
        sort_articles();
    else
        sort_subjects();
}

void thread_close() {
    // The refs and selector positions are dropped here because they belong to the group being
    // closed; kept, they could name records that the next group no longer has.
    thread_state().artp = thread_state().curr_artp = thread_state().recent_artp = 0;
    init_tree();
    msgid_table_close();
    drop_detached();
    thread_state().sel_page_sp = thread_state().sel_last_sp = nullptr;
    thread_state().sel_page_app = thread_state().sel_last_ap = 0;
    reader_state().selected_only = thread_state().sel_exclusive = false;
    thread_state().artptr_list.clear();
    thread_state().have_artptr_list = false;
    ov_close();
}

// Recounts the subjects, and how selects the treatment of their marks. Any value but 0 clears the
// visit marks first. 2 brings the saved selection back, and 4 saves the present one. Up to 2, a
// marked subject without selected visible articles stays selected; above that it loses its mark.
void count_subjects(int how) {
    thread_state().article_count = reader_state().selected_count =
        thread_state().selected_subj_cnt = 0;
    // Once everything is cached, firstart can be found anew: it starts past the end and the loop
    // lowers it to the smallest visible number. With lastart 120 and articles 98 and 105 visible,
    // it goes from 121 to 98.
    if (cache_state().last_cached >= active_state().lastart)
        read_marks_state().firstart = active_state().lastart + 1;
    if (how)
        for (subject_rec* s = cache_state().first_subject; s; s = s->next)
            s->flags &= static_cast<uint16_t>(~sjf_visit);
    for (subject_rec* s = cache_state().first_subject; s; s = s->next) {
        long count = 0, sel = 0;
        int32_t date = 0;
        for (art_ref a = s->first_article; a; a = R(a).next_in_subject) {
            article_rec& r = R(a);
            if (!article_visible(r)) continue;
            count++;
            if (r.flags & thread_state().sel_mask) sel++;
            // The subject takes the date of its first visible article that has one.
            if (!date && r.date) date = r.date;
            art_num n = article_num(a);
            // Articles with number 0 must not pull firstart down.
            if (n && n < read_marks_state().firstart) read_marks_state().firstart = n;
        }
        // Done before the selection tests below, because they read the mark that 2 restores.
        if (how == 4)
            s->flags = static_cast<uint16_t>((s->flags & ~sjf_saved_sel) |
                                             (s->flags & sjf_sel ? sjf_saved_sel : 0));
        else if (how == 2)
            s->flags = static_cast<uint16_t>((s->flags & ~sjf_sel) |
                                             (s->flags & sjf_saved_sel ? sjf_sel : 0));
        // The field holds 16 bits, so 40000 articles are stored as 32767; article_count still gets
        // the full number.
        s->visible_count = static_cast<int16_t>(std::min<long>(count, INT16_MAX));
        if (date)
            s->date = date;
        else if (!s->date && s->first_article)
            s->date = R(s->first_article).date;
        thread_state().article_count += count;
        if (sel) {
            // The mask that marks selected articles also marks the subject, and a selected subject
            // can't stay marked as deleted.
            s->flags =
                static_cast<uint16_t>((s->flags & ~(sjf_sel | sjf_del)) | thread_state().sel_mask);
            reader_state().selected_count += sel;
            thread_state().selected_subj_cnt++;
        } else if (how <= 2) {
            if (s->flags & thread_state().sel_mask) {
                s->flags &= static_cast<uint16_t>(~sjf_del);
                thread_state().selected_subj_cnt++;
            }
        } else
            s->flags &= static_cast<uint16_t>(~thread_state().sel_mask);
        // While only selected articles are shown, an unselected subject gets no visit mark even if
        // it has visible articles.
        if (count && (!reader_state().selected_only || (s->flags & thread_state().sel_mask)))
            s->flags |= sjf_visit;
    }
    // With nothing visible at all, every subject is opened to visits, so that a fully read group
    // can still be walked through.
    if (how && !thread_state().article_count && !reader_state().selected_only)
        for (subject_rec* s = cache_state().first_subject; s; s = s->next)
            s->flags |= sjf_visit;
}

// Goes to the first child, else to the next sibling of the article or of its nearest ancestor that
// has one. For A with replies B and C, D under B and E under C, the order is A, B, D, C, E.
art_ref bump_art(art_ref a) {
    if (R(a).first_child) return R(a).first_child;
    while (a) {
        if (R(a).next_sibling) return R(a).next_sibling;
        a = R(a).parent;
    }
    return 0;
}

// Steps before it tests, so the article given is never the answer; it must not be 0.
art_ref next_art(art_ref a) {
    do
        a = raw_next(a);
    while (a && missing(a));
    return a;
}

art_ref prev_art(art_ref a) {
    do
        a = raw_prev(a);
    while (a && missing(a));
    return a;
}

art_ref first_art(subject_rec* s) {
    // The root of a thread can itself be missing, in which case the next one present is taken.
    art_ref a = top_state().ThreadedGroup && s->thread ? s->thread : s->first_article;
    if (a && missing(a)) a = next_art(a);
    return a;
}

art_ref last_art(subject_rec* s) {
    art_ref a;
    if (!top_state().ThreadedGroup || !s->thread) {
        a = s->first_article;
        while (a && R(a).next_in_subject)
            a = R(a).next_in_subject;
    } else {
        a = s->thread;
        for (;;) {
            // Siblings come before children, so the walk ends at the last article of the last
            // branch, also when the thread has several roots.
            if (R(a).next_sibling)
                a = R(a).next_sibling;
            else if (R(a).first_child)
                a = R(a).first_child;
            else
                break;
        }
    }
    if (a && missing(a)) a = prev_art(a);
    return a;
}

// A null subject starts at the head of the list. All bits of mask must be set, so a mask of 0
// accepts any subject.
subject_rec* next_subj(subject_rec* s, int mask) {
    s = s ? step_subj(s, true) : cache_state().first_subject;
    while (s && (s->flags & mask) != mask)
        s = step_subj(s, true);
    return s;
}

subject_rec* prev_subj(subject_rec* s, int mask) {
    s = s ? step_subj(s, false) : cache_state().last_subject;
    while (s && (s->flags & mask) != mask)
        s = step_subj(s, false);
    return s;
}

// where the current article stands in the article order list (its size
// when it is not there)
static size_t artptr_index() {
    // artptr is only a hint, trusted while its entry still is the current article; otherwise the
    // list is searched.
    if (thread_state().artptr < thread_state().artptr_list.size() &&
        thread_state().artptr_list[thread_state().artptr] == thread_state().artp)
        return thread_state().artptr;
    // The size as answer suits both callers: inc_art begins at entry 0 and dec_art at the last
    // one.
    if (!thread_state().artp) return thread_state().artptr_list.size();
    return static_cast<size_t>(std::find(thread_state().artptr_list.begin(),
                                         thread_state().artptr_list.end(), thread_state().artp) -
                               thread_state().artptr_list.begin());
}

// NotThreaded tells the caller to go by number instead; None means that the threads were searched
// and ran out.
enum class Stepped { NotThreaded, Found, None };

// thread or subject order, forward or back, when the group is read in it
// and a starting subject exists
static Stepped step_in_threads(bool forward, bool sel_only, bool include_read) {
    // Allowing read articles also lifts the visit test, or subjects without unread ones would
    // never be entered.
    int mask = include_read ? 0 : sjf_visit;
    auto subj = forward ? next_subj : prev_subj;
    auto step = forward ? next_art : prev_art;
    auto start = forward ? first_art : last_art;
    subject_rec* s = thread_state().artp ? R(thread_state().artp).subject : subj(nullptr, mask);
    if (!(top_state().ThreadedGroup || thread_state().srchahead) || !s) return Stepped::NotThreaded;
    // An existing position is stepped off at once, so the current article is not found again;
    // without one, the subject's end article is itself a candidate.
    art_ref a = thread_state().artp ? step(thread_state().artp) : start(s);
    while (s) {
        for (; a; a = step(a))
            if (qualifies(a, sel_only, include_read)) {
                set_current(a);
                return Stepped::Found;
            }
        s = subj(s, mask);
        if (s) a = start(s);
    }
    return Stepped::None;
}

// Tries the article list, then threads, then plain numbers; the first order that applies decides.
void inc_art(bool sel_only, bool include_read) {
    if (thread_state().have_artptr_list) {
        size_t i = artptr_index();
        for (size_t k = i >= thread_state().artptr_list.size() ? 0 : i + 1;
             k < thread_state().artptr_list.size(); k++)
            if (qualifies(thread_state().artptr_list[k], sel_only, include_read)) {
                thread_state().artptr = k;
                set_current(thread_state().artptr_list[k]);
                return;
            }
        thread_state().artptr = 0;
        past_end();
        return;
    }
    if (Stepped st = step_in_threads(true, sel_only, include_read); st != Stepped::NotThreaded) {
        if (st == Stepped::Found) return;
        // The threads are used up, but articles may have arrived that aren't cached yet. With art
        // 110, last_cached 115 and lastart 120 it goes to 116; no flags are tested for it.
        art_num n = std::max(reader_state().art, cache_state().last_cached) + 1;
        if (n <= active_state().lastart)
            set_current(ref_of_num(n));
        else
            past_end();
        return;
    }
    for (art_num n = thread_state().artp ? reader_state().art + 1 : read_marks_state().firstart;
         n <= active_state().lastart; n++) {
        art_ref a = ref_of_num(n);
        if (a && qualifies(a, sel_only, include_read)) {
            set_current(a);
            return;
        }
    }
    past_end();
}

void dec_art(bool sel_only, bool include_read) {
    if (thread_state().have_artptr_list) {
        if (thread_state().artptr_list.empty()) {
            past_end();
            return;
        }
        // The test comes before the decrement, so index 3 tries 2, 1 and 0 and the unsigned
        // counter never wraps inside the loop.
        for (size_t k = artptr_index(); k-- > 0;)
            if (qualifies(thread_state().artptr_list[k], sel_only, include_read)) {
                thread_state().artptr = k;
                set_current(thread_state().artptr_list[k]);
                return;
            }
        // At the front the move stays on the first entry, whether it qualifies or not.
        thread_state().artptr = 0;
        set_current(thread_state().artptr_list[0]);
        return;
    }
    if (Stepped st = step_in_threads(false, sel_only, include_read); st != Stepped::NotThreaded) {
        if (st == Stepped::Found) return;
        // Set by hand, because set_current(0) would go past the last article and not before the
        // first.
        thread_state().artp = 0;
        reader_state().art = active_state().absfirst - 1;
        return;
    }
    for (art_num n = thread_state().artp ? reader_state().art - 1 : active_state().lastart;
         n >= active_state().absfirst; n--) {
        art_ref a = ref_of_num(n);
        if (a && qualifies(a, sel_only, include_read)) {
            set_current(a);
            return;
        }
    }
    thread_state().artp = 0;
    reader_state().art = active_state().absfirst - 1;
}

void top_article() {
    // Clearing the position makes inc_art search from the beginning.
    past_end();
    inc_art(reader_state().selected_only, false);
    // Nothing qualified, but part of the group isn't cached, so reading starts at firstart.
    if (reader_state().art > active_state().lastart &&
        cache_state().last_cached < active_state().lastart) {
        reader_state().art = read_marks_state().firstart;
        thread_state().artp = ref_of_num(read_marks_state().firstart);
    }
}

art_ref subj_art(subject_rec* s) {
    bool keep = top_state().ThreadedGroup;
    // first_art and next_art read this flag, so it is switched for the search and put back before
    // the only return.
    top_state().ThreadedGroup = thread_state().sel_mode == 0 && s->thread;
    art_ref a = first_art(s);
    for (; a; a = next_art(a)) {
        const article_rec& r = R(a);
        if (!(r.flags & af_read) &&
            (!reader_state().selected_only || (r.flags & thread_state().sel_mask)))
            break;
    }
    if (!a) {
        // No unread article fits, so the subject is offered for rereading, from its first selected
        // article when only those are shown.
        thread_state().reread = true;
        a = first_art(s);
        if (reader_state().selected_only)
            for (art_ref b = a; b; b = next_art(b))
                if (R(b).flags & thread_state().sel_mask) {
                    a = b;
                    break;
                }
    }
    top_state().ThreadedGroup = keep;
    return a;
}

static void visit_thread(bool forward) {
    subject_rec* s = thread_state().artp ? R(thread_state().artp).subject : nullptr;
    s = forward ? next_subj(s, sjf_visit) : prev_subj(s, sjf_visit);
    while (s) {
        if (art_ref a = subj_art(s)) {
            set_current(a);
            return;
        }
        // subj_art set this before finding nothing, and the next subject must not inherit it.
        thread_state().reread = false;
        s = forward ? next_subj(s, sjf_visit) : prev_subj(s, sjf_visit);
    }
    past_end();
    thread_state().forcelast = true;
}

void visit_next_thread() {
    visit_thread(true);
}

void visit_prev_thread() {
    visit_thread(false);
}

// Read articles are skipped here, while prev_art_with_subj accepts them.
bool next_art_with_subj() {
    if (!thread_state().artp) return false;
    for (art_ref a = R(thread_state().artp).next_in_subject; a; a = R(a).next_in_subject) {
        const article_rec& r = R(a);
        if (r.flags & (af_read | af_missing)) continue;
        if (reader_state().selected_only && !(r.flags & thread_state().sel_mask)) continue;
        set_current(a);
        thread_state().srchahead = -1;
        return true;
    }
    if (reader_state().art == 0) reader_state().art = read_marks_state().firstart;
    return false;
}

bool prev_art_with_subj() {
    if (!thread_state().artp || !R(thread_state().artp).subject) return false;
    art_ref found = 0;
    // Walks from the subject's start up to the current article; the last match before it is the
    // nearest.
    for (art_ref a = R(thread_state().artp).subject->first_article; a && a != thread_state().artp;
         a = R(a).next_in_subject) {
        const article_rec& r = R(a);
        if ((r.flags & af_missing) ||
            (reader_state().selected_only && !(r.flags & thread_state().sel_mask)))
            continue;
        found = a;
    }
    if (found) {
        set_current(found);
        return true;
    }
    if (reader_state().art == 0) reader_state().art = active_state().lastart;
    return false;
}

// Moves to the parent, or all the way up, without testing for read or missing articles; false
// leaves the position alone.
bool find_parent(bool to_root) {
    if (!thread_state().artp || !R(thread_state().artp).parent) return false;
    art_ref a = R(thread_state().artp).parent;
    while (to_root && R(a).parent)
        a = R(a).parent;
    set_current(a);
    return true;
}

bool find_leaf(bool to_end) {
    if (!thread_state().artp || !R(thread_state().artp).first_child) return false;
    art_ref a = R(thread_state().artp).first_child;
    // Follows first children only, so it ends at the leftmost leaf.
    while (to_end && R(a).first_child)
        a = R(a).first_child;
    set_current(a);
    return true;
}

// Climbs d levels and goes down the same number under a later sibling, so the hit is in the same
// generation. With D under B and E under C, D has no sibling; at d 1, B's sibling C leads down to
// E.
bool find_next_sib() {
    int d = 0;
    for (art_ref ta = thread_state().artp; ta; ta = R(ta).parent, d++)
        for (art_ref s = R(ta).next_sibling; s; s = R(s).next_sibling)
            if (art_ref hit = descend(s, d)) {
                set_current(hit);
                return true;
            }
    return false;
}

bool find_prev_sib() {
    int d = 0;
    for (art_ref ta = thread_state().artp; ta; ta = R(ta).parent, d++) {
        std::vector<art_ref> before;
        // The earlier siblings are gathered in order and tried from the nearest back: from E, the
        // climb to C finds B and goes down to its last child, D.
        for (art_ref s = generation_first(ta); s && s != ta; s = R(s).next_sibling)
            before.push_back(s);
        for (auto it = before.rbegin(); it != before.rend(); ++it)
            if (art_ref hit = descend_last(*it, d)) {
                set_current(hit);
                return true;
            }
    }
    return false;
}

} // namespace vonk
