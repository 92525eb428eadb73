// Selection, kills and sort orders over the records of the open group.
#include "rtselect.h"

#include "bits.h"
#include "ngdata.h"
#include "rthread.h"
#include "sw.h"
#include "thread.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <vector>

namespace vonk {

namespace {

// Keeps the selection, read and auto-action flags of articles and subjects consistent, and puts
// the subject list and the article list into the chosen order. The calls that take one article
// widen it to its thread, else its subject, else act on the article alone. Thread calls go round
// the ring of subjects, subject calls follow the chain of articles, and subthread calls walk the
// reply tree. All share the selected counts in the reader and thread state, which have to move
// together with the sel_mask bits on the records. The sorts relink or refill those lists through
// comparison functions steered by sel_sort, sel_mode and sel_direction.
article_rec& R(art_ref r) {
    return *rec_of(r);
}

void clear(uint16_t& f, unsigned bits) {
    f = static_cast<uint16_t>(f & ~bits);
}

// Only the two remembered select reasons flag localkf_changes; other reasons leave it as it was.
void note_reason(int reason) {
    if (reason & (auto_select_subthread | auto_select_thread))
        threading_state().localkf_changes = 2;
}

// every article of the subtree of `a`, in depth-first order
template <class F> void walk_subtree(art_ref a, F f) {
    // The walk ends at the first record after the subtree: the next sibling of `a`, or of its
    // nearest ancestor that has one. If `a` has two replies and a next sibling S, it visits `a`
    // and both replies and stops at S. With no such sibling stop stays 0 and the walk runs until
    // bump_art returns 0.
    art_ref stop = 0;
    for (art_ref p = a; p && !stop; p = R(p).parent)
        stop = R(p).next_sibling;
    for (art_ref x = a; x && x != stop; x = bump_art(x))
        f(x);
}

// Calls f once per subject, beginning with the root's own, and ends on returning there or on a
// null link. The link is read after f returns, so f must not change thread_ring.
template <class F> void walk_ring(art_ref root, F f) {
    subject_rec* s = R(root).subject;
    if (!s) return;
    subject_rec* p = s;
    do {
        f(p);
        p = p->thread_ring;
    } while (p && p != s);
}

void mark_subject_selected(subject_rec* s) {
    // The count goes up only when the bit was clear, so the test must come before the flag is set;
    // selecting several articles of one subject counts it once.
    if (!(s->flags & thread_state().sel_mask)) thread_state().selected_subj_cnt++;
    clear(s->flags, sjf_del);
    s->flags |= thread_state().sel_mask | sjf_visit;
}

// selects one article of a subtree or subject; true when it became selected
bool select_one(art_ref x, int reason) {
    article_rec& r = R(x);
    // The reason is recorded before the visibility test, so articles that are hidden or already
    // selected carry it too.
    r.auto_flags |= static_cast<uint16_t>(reason);
    if (!article_visible(r) || (r.flags & thread_state().sel_mask)) return false;
    r.flags |= thread_state().sel_mask;
    reader_state().selected_count++;
    return true;
}

bool has_articles(const article_rec& a) {
    return a.subject && a.subject->first_article;
}

} // namespace

// An article without a number only gets its read flag; a numbered one goes through oneless_artnum
// and, unless olden_days is set, is handed to chase_later as well.
void set_read(art_ref a) {
    article_rec& r = R(a);
    art_num n = article_num(a);
    if (!n) {
        r.flags |= af_read;
        return;
    }
    oneless_artnum(n);
    if (!switches().olden_days) chase_later(n);
}

void select_article(art_ref a, int reason) {
    article_rec& r = R(a);
    if (article_visible(r)) {
        if (!(r.flags & thread_state().sel_mask)) {
            reader_state().selected_count++;
            // Bit 0x8000 of the reason asks for the message in verbose mode; it is masked off
            // below and never stored in auto_flags.
            if ((reason & 0x8000) && switches().verbose) fputs("\tSelected", stdout);
        }
        clear(r.flags, af_del);
        r.flags |= thread_state().sel_mask;
    }
    r.auto_flags |= static_cast<uint16_t>(reason & 0x7fff);
    note_reason(reason);
    // The subject is marked even when the article itself was not visible, whereas selected_only
    // depends on the count of selected articles.
    if (r.subject) mark_subject_selected(r.subject);
    if (reader_state().selected_count) reader_state().selected_only = true;
}

void select_subthread(art_ref a, int reason) {
    bool any = false;
    walk_subtree(a, [&](art_ref x) { any |= select_one(x, reason); });
    note_reason(reason);
    // The subject of the subtree's top article is marked only if at least one article became newly
    // selected; the subjects of replies are not touched here.
    if (any && R(a).subject) {
        mark_subject_selected(R(a).subject);
        reader_state().selected_only = true;
    }
}

void select_subject(subject_rec* s, int reason) {
    bool any = false;
    for (art_ref x = s->first_article; x; x = R(x).next_in_subject)
        any |= select_one(x, reason);
    note_reason(reason);
    if (any) {
        mark_subject_selected(s);
        reader_state().selected_only = true;
    }
    // Set even when no article was newly selected, unlike the subject's selected mark.
    s->flags |= sjf_auto_select;
}

void select_thread(art_ref root, int reason) {
    walk_ring(root, [&](subject_rec* s) { select_subject(s, reason); });
}

void select_arts_subject(art_ref a, int reason) {
    if (has_articles(R(a)))
        select_subject(R(a).subject, reason);
    else
        select_article(a, reason);
}

// Tries the widest unit first: the thread, then the subject through select_arts_subject, which
// itself falls back to the single article.
void select_arts_thread(art_ref a, int reason) {
    if (R(a).subject && R(a).subject->thread)
        select_thread(R(a).subject->thread, reason);
    else
        select_arts_subject(a, reason);
}

void deselect_article(art_ref a) {
    article_rec& r = R(a);
    if (r.flags & thread_state().sel_mask) {
        clear(r.flags, thread_state().sel_mask);
        // The test against zero keeps the count from going negative if it had already been reset.
        if (reader_state().selected_count > 0) reader_state().selected_count--;
        if (reader_state().mode != 't' && switches().verbose) fputs("\tDeselected", stdout);
    }
    if (cache_state().sel_rereading && thread_state().sel_mode == 2) r.flags |= af_del;
}

void deselect_subject(subject_rec* s) {
    for (art_ref x = s->first_article; x; x = R(x).next_in_subject) {
        article_rec& r = R(x);
        if (r.flags & thread_state().sel_mask) {
            clear(r.flags, thread_state().sel_mask);
            if (reader_state().selected_count > 0) reader_state().selected_count--;
        }
    }
    // The subject's own bit is tested apart from its articles', since selected_subj_cnt counts
    // subjects and not articles.
    if (s->flags & thread_state().sel_mask) {
        clear(s->flags, thread_state().sel_mask);
        if (thread_state().selected_subj_cnt > 0) thread_state().selected_subj_cnt--;
    }
    clear(s->flags, sjf_visit | sjf_auto_select);
    // While rereading, the subject stays marked as deselected through sjf_del; otherwise an
    // earlier mark of that kind is removed.
    if (cache_state().sel_rereading)
        s->flags |= sjf_del;
    else
        clear(s->flags, sjf_del);
}

void deselect_thread(art_ref root) {
    walk_ring(root, [](subject_rec* s) { deselect_subject(s); });
}

void deselect_arts_subject(art_ref a) {
    if (has_articles(R(a)))
        deselect_subject(R(a).subject);
    else
        deselect_article(a);
}

void deselect_arts_thread(art_ref a) {
    if (R(a).subject && R(a).subject->thread)
        deselect_thread(R(a).subject->thread);
    else
        deselect_arts_subject(a);
}

void deselect_all() {
    for (subject_rec* s = cache_state().first_subject; s; s = s->next)
        deselect_subject(s);
    // Set outright after the walk, so the totals end at zero whatever the single decrements left.
    reader_state().selected_count = thread_state().selected_subj_cnt = 0;
    thread_state().sel_page_sp = thread_state().sel_last_sp = nullptr;
    thread_state().sel_page_app = thread_state().sel_last_ap = 0;
    reader_state().selected_only = false;
}

void kill_subject(subject_rec* s, int kflags) {
    // Without kill_all, selected articles survive along with those already read. With three unread
    // articles of which one is selected, two are marked read; with kill_all, all three are.
    unsigned skip = (kflags & kill_all) ? af_read : (af_read | thread_state().sel_mask);
    for (art_ref x = s->first_article; x; x = R(x).next_in_subject) {
        if (!(R(x).flags & skip)) set_read(x);
        // Applies to every article of the subject, including those the skip mask spared.
        if (kflags & kill_remember) R(x).auto_flags |= auto_kill_thread;
    }
    if (kflags & kill_remember) threading_state().localkf_changes = 2;
    clear(s->flags, sjf_visit | sjf_auto_select);
}

void kill_thread(art_ref root, int kflags) {
    walk_ring(root, [&](subject_rec* s) { kill_subject(s, kflags); });
}

// Selected articles are not spared here: each one neither read nor missing is marked read.
void kill_subthread(art_ref a, int kflags) {
    walk_subtree(a, [&](art_ref x) {
        if (!(R(x).flags & (af_read | af_missing))) set_read(x);
        if (kflags & kill_remember) R(x).auto_flags |= auto_kill_subthread;
    });
    if (kflags & kill_remember) threading_state().localkf_changes = 2;
}

void kill_arts_subject(art_ref a, int kflags) {
    if (has_articles(R(a))) {
        kill_subject(R(a).subject, kflags);
        return;
    }
    set_read(a);
    R(a).auto_flags |= auto_kill_thread;
}

void kill_arts_thread(art_ref a, int kflags) {
    if (R(a).subject && R(a).subject->thread) {
        kill_thread(R(a).subject->thread, kflags);
        return;
    }
    kill_arts_subject(a, kflags);
}

// Brings articles back to unread. When rereading in mode 't', only articles flagged af_resel
// return, and they become selected; in other cases every read article that is not missing returns,
// and is also selected if selected_only is on.
void unkill_subject(subject_rec* s) {
    bool reread_sel = cache_state().sel_rereading && reader_state().mode == 't';
    for (art_ref x = s->first_article; x; x = R(x).next_in_subject) {
        article_rec& r = R(x);
        if (reread_sel) {
            if ((r.flags & af_resel) && !(r.flags & af_missing)) {
                if (r.flags & af_read) {
                    // Articles with number 0 are not passed to onemore.
                    if (art_num n = article_num(x)) onemore(n);
                }
                clear(r.flags, af_read | af_resel);
                r.flags |= af_sel;
            } else
                clear(r.flags, af_del | af_resel);
            continue;
        }
        if ((r.flags & af_read) && !(r.flags & af_missing)) {
            if (art_num n = article_num(x)) onemore(n);
        }
        // `r` is a reference, so this test sees the flags as onemore left them; the order of the
        // two steps matters.
        if (reader_state().selected_only && !(r.flags & (af_read | af_missing)) &&
            !(r.flags & thread_state().sel_mask)) {
            clear(r.flags, af_del);
            r.flags |= thread_state().sel_mask;
            reader_state().selected_count++;
        }
    }
    if (!reread_sel && reader_state().selected_only && !(s->flags & sjf_sel)) {
        s->flags |= sjf_sel | sjf_visit | sjf_auto_select;
        thread_state().selected_subj_cnt++;
    }
    clear(s->flags, sjf_del | sjf_resel);
}

void unkill_thread(art_ref root) {
    walk_ring(root, [](subject_rec* s) { unkill_subject(s); });
}

void unkill_subthread(art_ref a) {
    walk_subtree(a, [&](art_ref x) {
        article_rec& r = R(x);
        if ((r.flags & af_read) && !(r.flags & af_missing)) {
            if (art_num n = article_num(x)) onemore(n);
        }
        if (reader_state().selected_only && !(r.flags & (af_read | af_missing)) &&
            !(r.flags & thread_state().sel_mask)) {
            r.flags |= thread_state().sel_mask;
            reader_state().selected_count++;
        }
    });
    if (subject_rec* s = R(a).subject) {
        if (!(s->flags & thread_state().sel_mask)) thread_state().selected_subj_cnt++;
        clear(s->flags, sjf_del);
        s->flags |= sjf_sel | sjf_visit;
    }
    if (reader_state().selected_count) reader_state().selected_only = true;
}

// Drops the stored auto actions of each article but leaves selection and read state alone;
// localkf_changes is set even if no flag was on.
void clear_subject(subject_rec* s) {
    for (art_ref x = s->first_article; x; x = R(x).next_in_subject)
        R(x).auto_flags = 0;
    threading_state().localkf_changes = 2;
}

void clear_thread(art_ref root) {
    walk_ring(root, [](subject_rec* s) { clear_subject(s); });
}

void clear_subthread(art_ref a) {
    walk_subtree(a, [](art_ref x) { R(x).auto_flags = 0; });
    threading_state().localkf_changes = 2;
}

// ---------------------------------------------------------------- sorting

namespace {

// Reduces a difference to -1, 0 or 1, so that multiplying by sel_direction only turns the order
// round.
int sign(long v) {
    return v < 0 ? -1 : v > 0;
}

// Compares without regard to case, starting at the fifth character; each text must therefore hold
// at least four characters.
int text_cmp(const subject_rec* a, const subject_rec* b) {
    return sign(strcasecmp(a->text.c_str() + 4, b->text.c_str() + 4));
}

// A subject without a thread counts as the same thread as any other. A false result thus
// guarantees that both threads are set, and the callers rely on that before they look up the
// thread's record.
bool same_thread(const subject_rec* a, const subject_rec* b) {
    return !a->thread || !b->thread || a->thread == b->thread;
}

// Searches the ring from the root's subject, so every member of a thread gets the same answer and
// the thread sorts as a unit. If nothing is visible, the starting subject stands for it.
const subject_rec* first_visible(const subject_rec* s) {
    const subject_rec* top = rec_of(s->thread)->subject;
    if (!top) top = s;
    const subject_rec* p = top;
    do {
        if (p->visible_count) return p;
        p = p->thread_ring;
    } while (p && p != top);
    return top;
}

int threadorder_date(const subject_rec* a, const subject_rec* b) {
    // Within a thread the older subject comes first whatever sel_direction says; the direction
    // applies only between threads.
    if (same_thread(a, b)) return sign(long(a->date) - b->date);
    const subject_rec* fa = first_visible(a);
    const subject_rec* fb = first_visible(b);
    if (fa->date != fb->date) return sign(long(fa->date) - fb->date) * selector().sel_direction;
    return text_cmp(fa, fb);
}

long ring_count(const subject_rec* s) {
    long n = 0;
    const subject_rec* p = s;
    do {
        n += p->visible_count;
        p = p->thread_ring;
    } while (p && p != s);
    return n;
}

int compare_subjects(const subject_rec* a, const subject_rec* b) {
    switch (selector().sel_sort) {
    case 1:
        if (thread_state().sel_mode == 1) return text_cmp(a, b) * selector().sel_direction;
        if (same_thread(a, b)) return sign(long(a->date) - b->date);
        return text_cmp(rec_of(a->thread)->subject ? rec_of(a->thread)->subject : a,
                        rec_of(b->thread)->subject ? rec_of(b->thread)->subject : b) *
               selector().sel_direction;
    case 3: {
        if (thread_state().sel_mode == 1) {
            if (a->visible_count != b->visible_count)
                return sign(long(a->visible_count) - b->visible_count) * selector().sel_direction;
            return sign(long(a->date) - b->date);
        }
        // Different threads compare by their ring totals, subjects of one thread by their own
        // counts. A thread with visible counts 2 and 3 totals 5 and sorts after one with 4 when
        // sel_direction is 1, before it when it is -1.
        bool same = same_thread(a, b);
        long ca = same ? a->visible_count : ring_count(a);
        long cb = same ? b->visible_count : ring_count(b);
        if (ca != cb) return sign(ca - cb) * selector().sel_direction;
        return threadorder_date(a, b);
    }
    default:
        // scores are not kept yet: every thread scores the same
        if (thread_state().sel_mode == 1)
            return sign(long(a->date) - b->date) * selector().sel_direction;
        return threadorder_date(a, b);
    }
}

int compare_articles(art_ref x, art_ref y) {
    const article_rec &a = R(x), &b = R(y);
    auto date = [&] { return sign(long(a.date) - b.date); };
    switch (selector().sel_sort) {
    case 1:
        if (a.subject == b.subject) return date();
        // An article without a subject comes first in either direction; two without one were
        // already settled by date above.
        if (!a.subject || !b.subject) return a.subject ? 1 : -1;
        return text_cmp(a.subject, b.subject) * selector().sel_direction;
    case 2: {
        int c = sign(strcasecmp(a.from.c_str(), b.from.c_str()));
        return c ? c * selector().sel_direction : date();
    }
    case 4:
        return sign(long(article_num(x)) - article_num(y)) * selector().sel_direction;
    case 5:
        if (a.subject == b.subject) return date();
        if (!a.subject || !b.subject) return a.subject ? 1 : -1;
        return sign(long(a.subject->date) - b.subject->date) * selector().sel_direction;
    default:
        return date() * selector().sel_direction;
    }
}

} // namespace

void sort_subjects() {
    if (cache_state().subject_count < 2) return;
    std::vector<subject_rec*> v;
    for (subject_rec* s = cache_state().first_subject; s; s = s->next)
        v.push_back(s);
    // A stable sort leaves subjects that compare equal in their previous list order.
    std::stable_sort(v.begin(), v.end(),
                     [](subject_rec* a, subject_rec* b) { return compare_subjects(a, b) < 0; });
    subject_rec* prev = nullptr;
    for (subject_rec* s : v) {
        s->prev = prev;
        (prev ? prev->next : cache_state().first_subject) = s;
        prev = s;
    }
    prev->next = nullptr;
    cache_state().last_subject = prev;
    // Rings are rebuilt only when sel_mode is 0; in other modes the existing links stay.
    if (thread_state().sel_mode != 0) return;
    // rings follow the new order: one run of the same thread, one ring
    for (size_t i = 0; i < v.size();) {
        // Finds the run [i, j) of neighbours with the same thread, then links each to the next and
        // the last back to the first. Threads A, A, B give a ring of two and a B that points to
        // itself; so does a subject without a thread. Subjects of one thread must be adjacent, or
        // they end up in separate rings.
        size_t j = i + 1;
        while (v[i]->thread && j < v.size() && v[j]->thread == v[i]->thread)
            j++;
        for (size_t k = i; k < j; k++)
            v[k]->thread_ring = v[k + 1 < j ? k + 1 : i];
        i = j;
    }
}

// Refills the list in ascending article number, both ends included, leaving out numbers without a
// record and articles that are not visible.
void build_artptrs() {
    thread_state().artptr_list.clear();
    for (art_num n = active_state().absfirst; n <= active_state().lastart; n++) {
        art_ref r = ref_of_num(n);
        if (r && article_visible(R(r))) thread_state().artptr_list.push_back(r);
    }
    thread_state().have_artptr_list = true;
}

void sort_articles() {
    // The list is rebuilt on every call, so it is current even when there are too few articles to
    // sort, and ties keep article number order.
    build_artptrs();
    if (thread_state().artptr_list.size() < 2) return;
    thread_state().sel_page_app = 0;
    std::stable_sort(thread_state().artptr_list.begin(), thread_state().artptr_list.end(),
                     [](art_ref a, art_ref b) { return compare_articles(a, b) < 0; });
}

} // namespace vonk
