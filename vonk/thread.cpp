// Placing arriving articles into reply trees by their Message-ID and
// References, with placeholders for the ancestors not (yet) present.
#include "thread.h"

#include "bits.h"
#include "ngdata.h"
#include "rthread.h"
#include "rtselect.h"

#include <cctype>
#include <cstring>
#include <unordered_set>

namespace vonk {

static ThreadingState the_threading;
ThreadingState& threading_state() {
    return the_threading;
}

namespace {

article_rec& R(art_ref r) {
    return *rec_of(r);
}

// The Message-ID table holds only the records: a record's key is its own
// Message-ID text. It starts at 201 buckets and grows with its load.
struct MsgidHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
    // Hash and comparison read the text through the record, so a record in the table must keep a
    // non-null, unchanged Message-ID or its entry is not found again.
    size_t operator()(art_ref a) const noexcept { return (*this)(*R(a).msgid); }
};
struct MsgidEq {
    using is_transparent = void;
    bool operator()(art_ref a, art_ref b) const { return a == b || *R(a).msgid == *R(b).msgid; }
    bool operator()(std::string_view s, art_ref b) const { return s == *R(b).msgid; }
    bool operator()(art_ref a, std::string_view s) const { return *R(a).msgid == s; }
};
std::unordered_set<art_ref, MsgidHash, MsgidEq> msgid_hash;

// the first link of the list that `a` belongs to: its parent's replies, or
// the roots of its subject's thread
art_ref* list_head(art_ref a) {
    article_rec& ar = R(a);
    if (ar.parent) return &R(ar.parent).first_child;
    if (!ar.subject) return nullptr;
    return &ar.subject->thread;
}

// Follows the ring until it comes back to `s` or ends at null, so a subject without a ring works
// too.
void set_ring_thread(subject_rec* s, art_ref top) {
    subject_rec* p = s;
    do {
        p->thread = top;
        p = p->thread_ring;
    } while (p && p != s);
}

// inserts `a` into the list at `head` after every entry not later than it
void insert_by_date(art_ref* head, art_ref a) {
    int32_t d = R(a).date;
    art_ref* link = head;
    // Equal dates keep their order of arrival: 20 put into 10, 20, 30 lands between the old 20 and
    // 30.
    while (*link && R(*link).date <= d)
        link = &R(*link).next_sibling;
    R(a).next_sibling = *link;
    *link = a;
}

// Both flags are required: a record emptied by valid_article has af_missing without af_placeholder
// and does not count.
bool placeholder(const article_rec& a) {
    return (a.flags & (af_placeholder | af_missing)) == (af_placeholder | af_missing);
}

// Stops at two, so 2 means two or more.
int child_count(const article_rec& a) {
    int n = 0;
    for (art_ref c = a.first_child; c && n < 2; c = R(c).next_sibling)
        n++;
    return n;
}

} // namespace

void msgid_table_open() {
    if (msgid_hash.bucket_count() < 201) msgid_hash.reserve(201);
}

void msgid_table_close() {
    msgid_hash.clear();
}

size_t msgid_count() {
    return msgid_hash.size();
}

// The visitor must not enter or forget Message-IDs, as a change of the table can invalidate the
// running iteration.
void each_msgid(void (*visit)(art_ref a, void* ctx), void* ctx) {
    for (art_ref a : msgid_hash)
        visit(a, ctx);
}

void normalise_msgid(std::string& id) {
    normalise_msgid(id.data());
}

void normalise_msgid(char* id) {
    char* at = strchr(id, '@');
    if (!at) return;
    for (char* p = at + 1; *p; p++)
        *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
}

// A number below absfirst gets a detached record; one past lastart makes the cache grow first. If
// ref_of_num still gives 0, the record is detached as well.
art_ref allocate_article(art_num n) {
    if (n < active_state().absfirst) return new_detached();
    if (n > active_state().lastart) grow_cache(n);
    return ref_of_num(n) ? ref_of_num(n) : new_detached();
}

art_ref find_article(std::string_view msgid) {
    auto it = msgid_hash.find(msgid);
    return it == msgid_hash.end() ? 0 : *it;
}

void enter_msgid(art_ref a) {
    auto it = msgid_hash.find(*R(a).msgid);
    // insert() would keep an equal key that is already there, so the old entry goes first for `a`
    // to be the one found.
    if (it != msgid_hash.end()) msgid_hash.erase(it);
    msgid_hash.insert(a);
}

void forget_msgid(art_ref a) {
    auto it = msgid_hash.find(*R(a).msgid);
    if (it != msgid_hash.end() && *it == a) msgid_hash.erase(it);
}

art_ref get_article(std::string_view msgid) {
    if (art_ref r = find_article(msgid)) return r;
    art_ref r = new_detached();
    article_rec& a = R(r);
    a.flags = af_placeholder | af_detached | af_missing | af_read;
    // The text must be set before enter_msgid, which hashes it through the record.
    a.msgid = rec_str(msgid);
    enter_msgid(r);
    return r;
}

// The parent and subject must be set beforehand, as they choose the list; with neither, the record
// stays unlinked.
void link_child(art_ref a) {
    article_rec& ar = R(a);
    if (ar.parent) {
        insert_by_date(&R(ar.parent).first_child, a);
        return;
    }
    subject_rec* s = ar.subject;
    if (!s) return;
    // With the top root at date 10, a root of 5 becomes the new top for the whole ring, while one
    // of 10 or 12 is inserted behind the top.
    if (!s->thread || ar.date < R(s->thread).date) {
        ar.next_sibling = s->thread;
        set_ring_thread(s, a);
        return;
    }
    insert_by_date(&R(s->thread).next_sibling, a);
}

// The parent field must still name the old parent, because list_head finds the list through it. It
// is left set, so callers clear it themselves.
void unlink_child(art_ref a) {
    article_rec& ar = R(a);
    art_ref* head = list_head(a);
    if (!head) return;
    if (!ar.parent && *head == a) {
        // the thread's top root goes: every subject of the ring follows
        set_ring_thread(ar.subject, ar.next_sibling);
        ar.next_sibling = 0;
        return;
    }
    for (art_ref* link = head; *link; link = &R(*link).next_sibling)
        if (*link == a) {
            *link = ar.next_sibling;
            break;
        }
    ar.next_sibling = 0;
}

bool valid_article(art_ref a) {
    article_rec& ar = R(a);
    if (!ar.msgid) {
        uncache_article(a, true);
        return false;
    }
    normalise_msgid(ar.msgid.data());
    auto it = msgid_hash.find(*ar.msgid);
    threading_state().fake_had_subj = nullptr;
    if (it == msgid_hash.end()) {
        enter_msgid(a);
        return true;
    }
    if (*it == a) return true;
    if (*it > 0) {
        // the same Message-ID under a second number
        uncache_article(a, true);
        return false;
    }
    art_ref p = *it;
    article_rec& ph = R(p);
    ar.parent = ph.parent;
    ar.first_child = ph.first_child;
    ar.next_sibling = ph.next_sibling;
    threading_state().fake_had_subj = ph.subject;
    if (ph.auto_flags) {
        ar.auto_flags |= ph.auto_flags;
        threading_state().localkf_changes = 2;
    }
    if (thread_state().curr_artp == p) thread_state().curr_artp = a;
    if (thread_state().recent_artp == p) thread_state().recent_artp = a;
    if (thread_state().artp == p) set_current(a);
    if (ph.parent || ph.subject) {
        art_ref* head = ph.parent ? &R(ph.parent).first_child : &ph.subject->thread;
        if (!ph.parent && *head == p)
            set_ring_thread(ph.subject, a);
        else
            for (art_ref* link = head; *link; link = &R(*link).next_sibling)
                if (*link == p) {
                    *link = a;
                    break;
                }
    }
    for (art_ref c = ar.first_child; c; c = R(c).next_sibling)
        R(c).parent = a;
    enter_msgid(a);
    clear_article(ph);
    ph = article_rec{};
    ph.flags = af_detached | af_missing | af_read;
    return true;
}

char* valid_message_id(char* start, char* end) {
    if (end < start + 1) return nullptr;
    if (strchr("!#$%)*+-:<@]|}", *end)) *end = '>';
    // A doubled ">" is cut to one: for "<a@b>>" the end becomes the first ">".
    if (*end == '>' && end - 1 > start && end[-1] == '>') end--;
    if (*start != '<' || *end != '>') return nullptr;
    char* at = static_cast<char*>(memchr(start, '@', static_cast<size_t>(end - start)));
    // Both sides of the "@" need a character, so "<@b>" and "<a@>" are refused.
    if (!at || at == start + 1 || at + 1 == end) return nullptr;
    return end;
}

void merge_threads(subject_rec* keep, subject_rec* absorb) {
    // Saved because the next call overwrites the subjects' pointer to these roots, which are moved
    // at the end.
    art_ref old_top = absorb->thread;
    set_ring_thread(absorb, keep->thread);
    // Exchanging links joins two separate rings but would split a single one, so callers first
    // check that the threads differ. Rings A-B and C-D, merged at A and C, become A-D-C-B.
    std::swap(keep->thread_ring, absorb->thread_ring);
    if (thread_state().sel_mode == 0 && reader_state().mode != 't') {
        // the thread's subjects stay together in the list
        subject_rec *first = absorb, *last = absorb;
        // The absorbed ring already carries keep's thread, so equal values mark the run of
        // neighbours to move.
        while (first->prev && first->prev->thread == keep->thread)
            first = first->prev;
        while (last->next && last->next->thread == keep->thread)
            last = last->next;
        // If keep lies inside that run, splicing the run in behind it would link the run to
        // itself.
        bool keep_inside = false;
        for (subject_rec* s = first; s; s = s->next) {
            if (s == keep) keep_inside = true;
            if (s == last) break;
        }
        if (!keep_inside) {
            (first->prev ? first->prev->next : cache_state().first_subject) = last->next;
            (last->next ? last->next->prev : cache_state().last_subject) = first->prev;
            last->next = keep->next;
            (keep->next ? keep->next->prev : cache_state().last_subject) = last;
            keep->next = first;
            first->prev = keep;
        }
    }
    for (art_ref r = old_top; r;) {
        // Roots 3 and 7 moved into 5 and 9 give 3, 5, 7, 9: 3 becomes the top, then 7 is inserted
        // behind it.
        art_ref nx = R(r).next_sibling;
        R(r).next_sibling = 0;
        article_rec& root = R(r);
        subject_rec* s = root.subject ? root.subject : keep;
        if (!keep->thread || root.date < R(keep->thread).date) {
            root.next_sibling = keep->thread;
            set_ring_thread(s, r);
        } else
            insert_by_date(&R(keep->thread).next_sibling, r);
        r = nx;
    }
}

// Relies on valid_article having just accepted `a`, so that fake_had_subj belongs to it, and on
// the references text being this article's.
void thread_article(art_ref a) {
    article_rec& ar = R(a);
    int thread_flags = ar.auto_flags;
    if (ar.subject && ar.subject->first_article)
        thread_flags |= R(ar.subject->first_article).auto_flags;
    art_ref kill_sub = (ar.auto_flags & auto_kill_subthread) ? a : 0;
    ar.flags = static_cast<uint16_t>((ar.flags | af_threaded) & ~(af_missing | af_placeholder));

    if (threading_state().fake_had_subj) {
        if (ar.subject && threading_state().fake_had_subj->thread != ar.subject->thread)
            merge_threads(threading_state().fake_had_subj, ar.subject);
        art_ref p = ar.parent;
        unlink_child(a);
        ar.parent = 0;
        while (p) {
            article_rec& pr = R(p);
            if (!placeholder(pr) || child_count(pr) > 0) break;
            art_ref up = pr.parent;
            unlink_child(p);
            pr.date = 0;
            pr.subject = nullptr;
            pr.parent = 0;
            p = up;
        }
        ar.next_sibling = 0;
    }

    // A copy, since valid_message_id may mend a character in it. It is read from the right,
    // nearest ancestor first: "<a@x> <b@x>" makes b the article's parent, then a the parent of b.
    std::string text = threading_state().references;
    size_t len = text.size();
    art_ref child = a, r = 0;
    while (len > 0) {
        size_t lt = text.rfind('<', len - 1);
        if (lt == std::string::npos) break;
        size_t e = len - 1;
        while (e > lt && (static_cast<unsigned char>(text[e]) <= ' ' || text[e] == ','))
            e--;
        char* gt = valid_message_id(&text[lt], &text[e]);
        // A malformed ID, or one with "." before its ">", ends the climb; ancestors linked so far
        // stay.
        if (!gt || gt[-1] == '.') break;
        std::string id(&text[lt], static_cast<size_t>(gt - &text[lt] + 1));
        normalise_msgid(id);
        art_ref ref = get_article(id);
        len = lt;
        article_rec& rr = R(ref);
        thread_flags |= rr.auto_flags;
        // The climb goes upwards, so the highest ancestor with this flag wins.
        if (rr.auto_flags & auto_kill_subthread) kill_sub = ref;
        if (ref == a || (rr.date && !rr.subject)) {
            r = child == a ? 0 : child;
            continue;
        }
        R(child).parent = ref;
        link_child(child);
        r = ref;
        // A record with a subject is already in a tree, and its links upwards are kept.
        if (rr.subject) break;
        rr.date = ar.date;
        child = ref;
    }
    // Taken before the flags of the ring's other subjects are added below.
    int sub_flags = thread_flags;

    if (!r) {
        if (!ar.parent) link_child(a);
    } else if (R(r).subject) {
        if (ar.subject && R(r).subject->thread != ar.subject->thread)
            merge_threads(R(r).subject, ar.subject);
    } else {
        R(r).subject = ar.subject;
        link_child(r);
    }
    art_ref up = ar.parent;
    while (up && !R(up).subject) {
        R(up).subject = ar.subject;
        up = R(up).parent;
    }
    // a reference loop through `a` is cut where it returns to it
    for (art_ref below = 0, p = up; p; below = p, p = R(p).parent) {
        // If A has the reply B and now names B as its parent, the climb goes B, A: B is taken out
        // of A's replies and becomes a root.
        if (p != a) continue;
        if (below) {
            unlink_child(below);
            R(below).parent = 0;
            link_child(below);
        }
        break;
    }

    if (!(ar.flags & af_cached)) cache_article(a);
    if (thread_state().sel_mode == 0 && ar.subject && ar.subject->first_article == a) {
        for (subject_rec* s = ar.subject->thread_ring; s && s != ar.subject; s = s->thread_ring)
            if (s->first_article) thread_flags |= R(s->first_article).auto_flags;
    }
    // Selection for the thread outranks that for the subthread. Kills follow, so with both flags
    // set the kill runs last.
    if (thread_flags & auto_select_thread) {
        if (thread_state().sel_mode == 0)
            select_arts_thread(a, auto_select_thread);
        else
            select_arts_subject(a, auto_select_thread);
    } else if (sub_flags & auto_select_subthread)
        select_subthread(a, auto_select_subthread);
    if (thread_flags & auto_kill_thread) {
        if (thread_state().sel_mode == 0)
            kill_arts_thread(a, kill_all | kill_remember);
        else
            kill_arts_subject(a, kill_all | kill_remember);
    } else if (kill_sub)
        kill_subthread(kill_sub, kill_all | kill_remember);
}

} // namespace vonk
