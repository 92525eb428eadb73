// Article and subject records of the open group: the array by number, the
// subject list and table, and the cached header lines.
#include "cache.h"

#include "bits.h"
#include "cmpr.h"
#include "final.h"
#include "head.h"
#include "intrp.h"
#include "ngdata.h"
#include "nntp.h"
#include "ov.h"
#include "rcstuff.h"
#include "rthread.h"
#include "rtselect.h"
#include "ruv.h"
#include "score.h"
#include "sw.h"
#include "term.h"
#include "thread.h"

#include <cstdio>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace vonk {

// Keeps the open group's articles in an array by number and their subjects in a list with a hash
// table, and fills both from parsed headers. build_cache reuses or resets the records on entry.
// cache_init hooks into the header parser, whose callbacks store single lines and, at a header's
// end, thread the article or file it under its subject. art_data drives the parser over a range,
// and first_cached..last_cached records how far that has come. Articles are linked by art_ref,
// positive for the array and negative for detached records, since the array can move.
const std::string nullstr;

// Equal texts give the same address. Nothing is ever erased from the set, so pointers outlive the
// group they were made for.
const char* shared_rec_str::intern(std::string_view s) {
    // nodes never move, so the addresses handed out stay good
    static std::unordered_set<std::string> texts;
    return texts.emplace(s).first->c_str();
}
static CacheState the_cache;
CacheState& cache_state() {
    return the_cache;
}

namespace {

// Cross-reference texts are owned through plain pointers (the records are
// copied when the list grows); the program's end frees what the last group
// left, before the lists themselves go.
struct ReleaseAtExit {
    ~ReleaseAtExit() {
        for (article_rec& a : cache_state().article_list)
            clear_article(a);
        for (auto& d : cache_state().detached)
            clear_article(*d);
    }
} release_at_exit;

// the key views the record's own text, which outlives its table entry
std::string_view key_of(const subject_rec* s) {
    // Skips the "Re: " that set_subj_line puts before each text, so a subject and its replies
    // share one key.
    return std::string_view(s->text).substr(4);
}

void drop_subject(subject_rec* s) {
    (s->prev ? s->prev->next : cache_state().first_subject) = s->next;
    (s->next ? s->next->prev : cache_state().last_subject) = s->prev;
    // The key is a view into the record's text, so the table entry must go before the record is
    // freed below.
    cache_state().subj_hash.erase(key_of(s));
    cache_state().subject_count--;
    auto it = std::find_if(cache_state().subjects.begin(), cache_state().subjects.end(),
                           [s](auto& p) { return p.get() == s; });
    if (it != cache_state().subjects.end()) cache_state().subjects.erase(it);
}

} // namespace

// Reference 1 is the first array element and -1 the first detached record; 0 or a number past the
// end gives nullptr. An array address holds only until the list grows, so keep the reference
// rather than the pointer across such calls.
article_rec* rec_of(art_ref r) {
    if (r > 0)
        return static_cast<size_t>(r) <= cache_state().article_list.size()
                   ? &cache_state().article_list[size_t(r - 1)]
                   : nullptr;
    if (r < 0)
        return static_cast<size_t>(-r) <= cache_state().detached.size()
                   ? cache_state().detached[size_t(-r - 1)].get()
                   : nullptr;
    return nullptr;
}

// With absfirst 100, article 100 becomes reference 1 and article 105 reference 6, which leaves 0
// free to mean no article.
art_ref ref_of_num(art_num n) {
    if (n < active_state().absfirst || n > active_state().lastart ||
        static_cast<size_t>(n - active_state().absfirst) >= cache_state().article_list.size())
        return 0;
    return n - active_state().absfirst + 1;
}

article_rec* article_ptr(art_num n) {
    return rec_of(ref_of_num(n));
}

// Detached records have no number and give 0, which callers use to tell them apart.
art_num article_num(art_ref r) {
    return r > 0 ? r - 1 + active_state().absfirst : 0;
}

art_ref new_detached() {
    // Each record is allocated on its own, so its address stays good when the vector of pointers
    // grows. The first one gets reference -1.
    cache_state().detached.push_back(std::make_unique<article_rec>());
    cache_state().detached.back()->flags = af_detached;
    return -static_cast<art_ref>(cache_state().detached.size());
}

// Rereading turns the test round: read articles are then the visible ones. Missing articles are
// not visible either way.
bool article_visible(const article_rec& a) {
    if (a.flags & af_missing) return false;
    return cache_state().sel_rereading ? (a.flags & af_read) != 0 : !(a.flags & af_read);
}

void drop_detached() {
    for (auto& d : cache_state().detached)
        clear_article(*d);
    cache_state().detached.clear();
}

void close_cache() {
    // The table goes before the subjects, because its keys point into their texts.
    cache_state().subj_hash.clear();
    cache_state().shortsubj_hash.clear();
    cache_state().have_shortsubj = false;
    cache_state().subjects.clear();
    cache_state().first_subject = cache_state().last_subject = nullptr;
    cache_state().subject_count = 0;
    header_state().parsed_art = 0;
    for (article_rec& a : cache_state().article_list)
        clear_article(a);
    cache_state().article_list.clear();
    thread_close();
    cache_state().cached_cnt = 0;
    cache_state().cached_ng.clear();
    cache_state().have_cache = false;
}

void build_cache() {
    time_t now = cache_state().cache_clock();
    // The records are kept when the group and its first number are the same and the last refresh
    // is under 21600 seconds old. The read list is applied again all the same, as it may have
    // changed since.
    if (cache_state().have_cache && cache_state().cached_ng == reader_state().ngname &&
        cache_state().cached_absfirst == active_state().absfirst &&
        now - cache_state().cached_time < 21600) {
        grow_cache(active_state().lastart);
        rc_to_bits();
        thread_grow();
        return;
    }
    close_cache();
    cache_state().have_cache = true;
    cache_state().cached_ng = reader_state().ngname;
    cache_state().cached_absfirst = active_state().absfirst;
    cache_state().cached_time = now;
    // Some slots are spare, so a few new articles need no move of the array: absfirst 100 and
    // lastart 199 give 99 + 12 = 111 slots for 100 articles.
    cache_state().cached_cnt = static_cast<size_t>(
        std::max<long>(0, long(active_state().lastart) - active_state().absfirst + 12));
    cache_state().article_list.clear();
    cache_state().article_list.resize(cache_state().cached_cnt);
    cache_state().subj_hash.reserve(201);
    // Must run after the array has its size, since it writes flags into the records, and before
    // firstart is used below.
    rc_to_bits();
    cache_state().first_cached =
        switches().thread_always ? active_state().absfirst : read_marks_state().firstart;
    // A last_cached one below first_cached stands for an empty span; cache_range tests for just
    // that.
    cache_state().last_cached = cache_state().first_cached - 1;
    cache_state().cached_all_in_range = false;
    cache_state().subj_to_get = cache_state().xref_to_get = read_marks_state().firstart;
    thread_open();
}

// With absfirst 100 and 111 slots, newlast 209 needs 109 + 2 = 111 and fits, while 210 needs 112
// and enlarges the array to 122. The refresh time is renewed in either case.
void grow_cache(art_num newlast) {
    // links are references, not addresses: a moved array needs no rebasing
    if (long(newlast) - active_state().absfirst + 2 > static_cast<long>(cache_state().cached_cnt)) {
        cache_state().cached_cnt =
            static_cast<size_t>(long(newlast) - active_state().absfirst + 12);
        cache_state().article_list.resize(cache_state().cached_cnt);
    }
    cache_state().cached_time = cache_state().cache_clock();
}

// Stores the subject with runs of blanks and control characters reduced to one space and a fixed
// "Re: " in front. Whether the article itself carried a reply prefix is kept in its af_has_re
// flag, so articles with and without one can share a record.
void set_subj_line(art_ref r, const char* text, int len) {
    article_rec* ap = rec_of(r);
    if (!ap) return;
    const char* s = text;
    while (len > 0 && *s && *s != '\n' && static_cast<unsigned char>(*s) <= ' ') {
        s++;
        len--;
    }
    const char* start = get_subject_start(s);
    if (start != s) {
        ap->flags |= af_has_re;
        // len counts from s, so the skipped prefix has to come off it; it may not fall below zero.
        len = std::max(0, len - static_cast<int>(start - s));
    }
    size_t n = static_cast<size_t>(std::max(0, len));
    n = std::min(n, strlen(start));
    // Only n characters are compared, so a shortened form of the text already held does not
    // replace the longer one.
    if (ap->subject && !strncmp(ap->subject->text.c_str() + 4, start, n)) return;
    std::string t = "Re: ";
    for (size_t i = 0; i < n;) {
        if (static_cast<unsigned char>(start[i]) <= ' ') {
            t += ' ';
            while (i < n && static_cast<unsigned char>(start[i]) <= ' ')
                i++;
        } else {
            t += start[i++];
        }
    }
    // a subject proper of up to four characters keeps its trailing space
    while (t.size() - 4 > 4 && t.back() == ' ')
        t.pop_back();
    if (ap->subject) {
        subject_rec* sj = ap->subject;
        // The entry is taken out while the old text still exists, as its key views that text. The
        // new text then applies to all articles that share this subject.
        cache_state().subj_hash.erase(key_of(sj));
        sj->text = t;
        cache_state().subj_hash[key_of(sj)] = sj;
        return;
    }
    auto it = cache_state().subj_hash.find(std::string_view(t).substr(4));
    if (it != cache_state().subj_hash.end()) {
        ap->subject = it->second;
        return;
    }
    cache_state().subjects.push_back(std::make_unique<subject_rec>());
    subject_rec* sj = cache_state().subjects.back().get();
    sj->text = t;
    // A new subject is a ring of one, pointing at itself.
    sj->thread_ring = sj;
    sj->prev = cache_state().last_subject;
    (cache_state().last_subject ? cache_state().last_subject->next : cache_state().first_subject) =
        sj;
    cache_state().last_subject = sj;
    cache_state().subject_count++;
    cache_state().subj_hash[key_of(sj)] = sj;
    ap->subject = sj;
}

// Links the article into its subject's chain by date. The walk stops only before a later date, so
// equal dates keep the order of arrival: 20 added to 10, 20, 30 lands after the first 20. The
// article must have a subject and must not be in the chain yet, or it would be linked twice.
void cache_article(art_ref r) {
    article_rec* ap = rec_of(r);
    if (!ap || !ap->subject) return;
    subject_rec* sj = ap->subject;
    article_rec* first = rec_of(sj->first_article);
    if (!first || ap->date < first->date) {
        ap->next_in_subject = sj->first_article;
        sj->first_article = r;
    } else {
        art_ref at = sj->first_article;
        for (;;) {
            article_rec* a = rec_of(at);
            article_rec* nx = rec_of(a->next_in_subject);
            if (!nx || nx->date > ap->date) break;
            at = a->next_in_subject;
        }
        ap->next_in_subject = rec_of(at)->next_in_subject;
        rec_of(at)->next_in_subject = r;
    }
    ap->flags |= af_cached;
    if (article_visible(*ap)) {
        // A visible newcomer to an automatically selected subject is selected with it; under
        // another subject it only flags that subject for a visit.
        if (sj->flags & sjf_auto_select)
            select_article(r, 0);
        else
            sj->flags |= sjf_visit;
    }
    if (switches().join_subject_len) check_for_near_subj(r);
}

void uncache_article(art_ref r, bool remove_empty) {
    article_rec* ap = rec_of(r);
    if (!ap) return;
    subject_rec* sj = ap->subject;
    if (sj && (ap->flags & af_cached) && !(ap->flags & af_missing)) {
        // The walk holds a pointer to the link itself, so the first article and a later one are
        // taken out in the same way.
        for (art_ref* link = &sj->first_article; *link; link = &rec_of(*link)->next_in_subject) {
            if (*link == r) {
                *link = ap->next_in_subject;
                break;
            }
        }
        ap->next_in_subject = 0;
    }
    // An empty subject is dropped only on request, and the article's pointer to it is cleared
    // because the record is gone.
    if (remove_empty && sj && !sj->first_article) {
        drop_subject(sj);
        ap->subject = nullptr;
    }
    // Only a numbered article has a read mark and counts to give up; the flags set below cover
    // detached records as well.
    if (art_num n = article_num(r)) onemissing(n);
    ap->flags = static_cast<uint16_t>((ap->flags | af_read | af_cached | af_threaded | af_missing) &
                                      ~(af_has_re | af_delayed_unmark | af_from_short));
}

// False means that the line is not held, or that only a shortened form is held while `untrim` asks
// for the full one. Either way the caller has to fetch it.
bool get_cached_line(art_ref r, int kind, bool untrim, std::string& out) {
    article_rec* ap = rec_of(r);
    if (!ap) return false;
    switch (kind) {
    case FROM_LINE:
        if (!ap->from || (untrim && (ap->flags & af_from_short))) return false;
        out = *ap->from;
        return true;
    case MSGID_LINE:
        if (!ap->msgid) return false;
        out = *ap->msgid;
        return true;
    case SUBJ_LINE:
        if (!ap->subject || (untrim && (ap->subject->flags & sjf_short_text))) return false;
        // The shared text begins with "Re: "; an article without a reply prefix gets it from the
        // fifth character on.
        out = ap->flags & af_has_re ? ap->subject->text : ap->subject->text.substr(4);
        return true;
    case XREF_LINE:
        if (!ap->xrefs) return false;
        out = *ap->xrefs;
        return true;
    default:
        return false;
    }
}

void set_cached_line(art_ref r, int kind, std::string value) {
    article_rec* ap = rec_of(r);
    if (!ap) return;
    switch (kind) {
    case FROM_LINE:
        ap->from = shared_rec_str(value);
        ap->flags &= static_cast<uint16_t>(~af_from_short);
        break;
    case MSGID_LINE:
        // The old id is dropped while the record still holds it; afterwards it would be
        // overwritten.
        if (ap->msgid) forget_msgid(r);
        ap->msgid = rec_str(value);
        break;
    case XREF_LINE: {
        // fewer than two groups named: nothing to chase
        size_t colons = static_cast<size_t>(std::count(value.begin(), value.end(), ':'));
        // A text such as "host a:12" has one colon and gets the address of nullstr, which
        // chase_later compares to pass the article over.
        ap->xrefs = colons < 2 ? &nullstr : new std::string(std::move(value));
        break;
    }
    case SUBJ_LINE:
        set_subj_line(r, value.c_str(), static_cast<int>(value.size()));
        break;
    default:
        break;
    }
}

void clear_article(article_rec& a) {
    a.from.reset();
    a.msgid.reset();
    a.xrefs = nullptr;
}

// The header parser knows articles by number, and these hooks turn numbers into records. A number
// without a record is harmless: has_cached answers false, has_date answers true, and the others do
// nothing.
void cache_init() {
    header_state().head_sink.cached = [](long n, int kind, const std::string& v) {
        set_cached_line(ref_of_num(static_cast<art_num>(n)), kind, v);
    };
    header_state().head_sink.has_cached = [](long n, int kind) {
        std::string v;
        // Asked with untrim set, so a shortened line counts as absent and the full one can replace
        // it.
        return get_cached_line(ref_of_num(static_cast<art_num>(n)), kind, true, v);
    };
    header_state().head_sink.has_date = [](long n) {
        article_rec* a = article_ptr(static_cast<art_num>(n));
        return !a || a->date != 0;
    };
    header_state().head_sink.date = [](long n, time_t t) {
        if (article_rec* a = article_ptr(static_cast<art_num>(n)))
            a->date = static_cast<int32_t>(t);
    };
    header_state().head_sink.ended = [](long n) {
        art_ref r = ref_of_num(static_cast<art_num>(n));
        article_rec* a = rec_of(r);
        if (!a) return;
        if (top_state().ThreadedGroup && !(a->flags & af_threaded)) {
            if (!valid_article(r)) return;
            // Threading may move artp, so the value from before is put back; filling the cache
            // must not shift the reader's place.
            art_ref keep = thread_state().artp;
            // thread_article takes the references from this shared field. It is emptied afterwards
            // so that they cannot be applied to the next article.
            threading_state().references = header_value(REFS_LINE);
            thread_article(r);
            threading_state().references.clear();
            thread_state().artp = keep;
        } else if (!(a->flags & af_cached))
            cache_article(r);
        else
            return;
        // Reached only when the article has just been threaded or filed, so parsing its header
        // again does not repeat the selection.
        check_poster(r);
    };
    header_state().head_sink.gone = [](long n) {
        uncache_article(ref_of_num(static_cast<art_num>(n)), false);
    };
}

} // namespace vonk

namespace vonk {

// ------------------------------------------------------- near subjects

static void join_near(subject_rec* s) {
    size_t n = static_cast<size_t>(switches().join_subject_len);
    // Subjects shorter than the compared length, or not yet in a thread, are left out.
    if (s->text.size() - 4 < n || !s->thread) return;
    std::string key = s->text.substr(4, n);
    // The first subject with a given beginning is stored, and later ones have their threads merged
    // with its thread. At length 10, "Release 1.2" and "Release 1.3" both give "Release 1." and
    // are joined.
    auto it = cache_state().shortsubj_hash.find(key);
    if (it == cache_state().shortsubj_hash.end()) {
        cache_state().shortsubj_hash.emplace(key, s);
        return;
    }
    if (it->second != s && it->second->thread != s->thread) merge_threads(it->second, s);
}

void check_for_near_subj(art_ref ap) {
    article_rec* a = rec_of(ap);
    if (!cache_state().have_shortsubj) {
        // The first call goes through all subjects and so needs no article, which is why
        // change_join_subject_len can pass 0.
        cache_state().have_shortsubj = true;
        for (subject_rec* s = cache_state().first_subject; s; s = s->next)
            join_near(s);
        return;
    }
    // Later calls need only look at the newest subject, since set_subj_line appends new ones at
    // the end of the list.
    if (a && a->subject && a->subject == cache_state().last_subject) join_near(a->subject);
}

void change_join_subject_len(int len) {
    if (len == switches().join_subject_len) return;
    // The stored keys were cut to the old length and cannot be compared with new ones. Threads
    // merged before stay merged.
    cache_state().shortsubj_hash.clear();
    cache_state().have_shortsubj = false;
    switches().join_subject_len = len;
    if (len && cache_state().first_subject && cache_state().first_subject->first_article)
        check_for_near_subj(0);
}

// ------------------------------------------------------ own postings

void check_poster(art_ref r) {
    article_rec* a = rec_of(r);
    if (!switches().auto_select_postings || !a || (a->flags & af_missing) || !a->from) return;
    if (a->flags & af_from_short) {
        // A shortened From line cannot show the address. The full line is fetched only when the
        // short name equals the user's own name cut the same way, and only for an article with a
        // number.
        if (compress_name(interp_state().realname, 16) == *a->from && article_num(r)) {
            cache_state().untrim_cache = true;
            prefetchlines(article_num(r), FROM_LINE);
            cache_state().untrim_cache = false;
        }
        if (a->flags & af_from_short) return;
    }
    const std::string from(*a->from);
    std::string addr;
    // The address is what stands between '<' and '>', or else the text before '(' without trailing
    // spaces: "me@host (My Name)" gives "me@host".
    size_t lt = from.find('<');
    if (lt != std::string::npos) {
        size_t gt = from.find('>', lt);
        addr = from.substr(lt + 1, gt == std::string::npos ? std::string::npos : gt - lt - 1);
    } else {
        addr = from.substr(0, from.find('('));
        while (!addr.empty() && addr.back() == ' ')
            addr.pop_back();
    }
    std::string user = addr, host = addr;
    // A '%' is tried before '@', so "me%inner@gate" gives user "me" and host "inner@gate". Without
    // either, the last '!' divides, and "a!b!me" gives user "me" and host "a!b".
    size_t at = addr.find('%');
    if (at == std::string::npos) at = addr.find('@');
    if (at != std::string::npos) {
        user = addr.substr(0, at);
        host = addr.substr(at + 1);
    } else if ((at = addr.rfind('!')) != std::string::npos) {
        host = addr.substr(0, at);
        user = addr.substr(at + 1);
    }
    if (user != interp_state().loginName ||
        !instr(host.c_str(), interp_state().phostname.c_str(), false))
        return;
    switch (switches().auto_select_postings) {
    case '+':
        select_arts_thread(r, auto_select_subthread);
        break;
    case '.':
        select_subthread(r, auto_select_subthread);
        break;
    case 'p':
        // Starts at the parent, so that other replies to the same article are selected too;
        // without a parent it starts at the article itself.
        select_subthread(a->parent ? a->parent : r, auto_select_subthread);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------- filling the cache

bool art_data(art_num first, art_num last, bool in_background, bool all_articles) {
    setspin(in_background ? 3 : 2);
    // Background work stops when the current article changes from this one, as the reader has then
    // moved on.
    art_ref sentinel = thread_state().curr_artp;
    art_num i = first;
    for (; i <= last; i++) {
        article_rec* a = article_ptr(i);
        // Articles already done are passed over, so a range can be run again after an interruption
        // without parsing them twice.
        if (!a || (a->flags & (top_state().ThreadedGroup ? af_threaded : af_cached))) continue;
        if (!all_articles && (a->flags & af_read)) continue;
        if (int_count) {
            int_count = 0;
            break;
        }
        if (in_background) {
            // Tested before each header is parsed, so a waiting key is held up by one article at
            // most.
            if (input_pending()) break;
            if (thread_state().curr_artp != sentinel) {
                pushchar(static_cast<char>(0x8C));
                break;
            }
        }
        parseheader(i);
    }
    setspin(1);
    // After an interruption i is the first article not handled: stopping a run of 50 to 60 at 55
    // raises last_cached to 54 and returns false. first_cached moves down only after a complete
    // run, because the span may have no gap.
    if (i - 1 > cache_state().last_cached) cache_state().last_cached = i - 1;
    if (i <= last) return false;
    if (first < cache_state().first_cached) cache_state().first_cached = first;
    return true;
}

bool cache_range(art_num first, art_num last) {
    bool all = cache_state().sel_rereading || switches().thread_always;
    // Earlier fills may have skipped read articles, and rereading needs those too, so the span is
    // made empty and filled anew.
    if (cache_state().sel_rereading && !cache_state().cached_all_in_range) {
        cache_state().first_cached = first;
        cache_state().last_cached = first - 1;
    }
    // Counts the numbers on both sides of the span: a request for 10 to 40 with 20 to 30 cached
    // gives 10 + 10 = 20.
    long count = 0;
    if (first < cache_state().first_cached) count += cache_state().first_cached - first;
    if (last > cache_state().last_cached) count += last - cache_state().last_cached;
    if (!count) return true;
    // With nothing cached yet the row's unread count can give a closer figure for the message.
    // From here on the count is only printed.
    if (cache_state().first_cached > cache_state().last_cached) {
        if (cache_state().sel_rereading) {
            if (cache_state().first_subject) count -= newsrc_state().toread[top_state().ng];
        } else if (first == read_marks_state().firstart && last == active_state().lastart && !all)
            count = newsrc_state().toread[top_state().ng];
    }
    printf("\n%sing %ld article%s.", top_state().ThreadedGroup ? "Thread" : "Cach", count,
           count == 1 ? "" : "s");
    fflush(stdout);
    setspin(2);
    bool ok = true;
    if (first < cache_state().first_cached) {
        if (overview_state().ov_opened) {
            // The overview is read from absfirst on, not from `first`, so success means that
            // first_cached has come down that far.
            ov_data(active_state().absfirst, cache_state().first_cached - 1, false);
            ok = cache_state().first_cached == active_state().absfirst;
            ov_close();
        } else {
            ok = art_data(first, cache_state().first_cached - 1, false, all);
            cache_state().cached_all_in_range = all;
        }
    }
    if (ok && last > cache_state().last_cached) {
        // Fixed before the overview is read, since last_cached may move meanwhile. art_data then
        // covers the same range again and parses only the articles the overview did not supply.
        art_num from = cache_state().last_cached + 1;
        if (overview_state().ov_opened) ov_data(from, last, false);
        ok = art_data(from, last, false, all);
        cache_state().cached_all_in_range = all;
    }
    setspin(1);
    return ok;
}

// prefetches one kind for the unread articles from `pos` on that lack
// it, until a key waits; true when the end was reached
static bool prefetch_unread(art_num& pos, int kind, bool (*has)(const article_rec&)) {
    if (pos > active_state().lastart) return true;
    setspin(3);
    // pos is the caller's own stored position, so a run stopped by a key goes on from the same
    // article next time.
    for (; pos <= active_state().lastart; pos++) {
        if (input_pending()) break;
        article_rec* a = article_ptr(pos);
        if (a && !(a->flags & af_read) && !has(*a)) prefetchlines(pos, kind);
    }
    setspin(1);
    return pos > active_state().lastart;
}

bool cache_subjects() {
    return prefetch_unread(cache_state().subj_to_get, SUBJ_LINE,
                           [](const article_rec& a) { return a.subject != nullptr; });
}

bool cache_xrefs() {
    if (switches().olden_days) return true;
    return prefetch_unread(cache_state().xref_to_get, XREF_LINE,
                           [](const article_rec& a) { return a.xrefs != nullptr; });
}

bool cache_unread_arts() {
    // Passes false for all_articles, so read articles in the range are left out and last_cached
    // still moves past them.
    return art_data(cache_state().last_cached + 1, active_state().lastart, true, false);
}

bool cache_all_arts() {
    art_num saved = cache_state().last_cached;
    // The span may have been filled with read articles left out, so it is walked again from its
    // start; finished articles are passed over.
    if (!cache_state().cached_all_in_range)
        cache_state().last_cached = cache_state().first_cached - 1;
    if (cache_state().last_cached >= active_state().lastart &&
        cache_state().first_cached <= active_state().absfirst)
        return true;
    if (cache_state().last_cached < active_state().lastart) {
        if (overview_state().ov_opened)
            ov_data(cache_state().last_cached + 1, active_state().lastart, true);
        if (!art_data(cache_state().last_cached + 1, active_state().lastart, true, true)) {
            // The restart lowered last_cached, so after an interruption the higher of the old and
            // new marks is kept.
            cache_state().last_cached = std::max(saved, cache_state().last_cached);
            return false;
        }
        cache_state().cached_all_in_range = true;
    }
    if (cache_state().first_cached > active_state().absfirst) {
        if (overview_state().ov_opened)
            ov_data(active_state().absfirst, cache_state().first_cached - 1, true);
        if (!art_data(active_state().absfirst, cache_state().first_cached - 1, true, true))
            return false;
    }
    if (thread_state().artp && !(rec_of(thread_state().artp)->flags & af_cached) &&
        !input_pending())
        pushchar(static_cast<char>(0x8C));
    if (reader_state().mode != 't' && !thread_state().article_count &&
        !reader_state().selected_only)
        thread_grow();
    return true;
}

void cache_until_key() {
    if (!reader_state().in_ng || input_pending()) return;
    // Full lines are wanted while idle, so shortened ones are fetched again. Both ways out below
    // must reset this.
    cache_state().untrim_cache = true;
    cache_state().sentinel_artp = thread_state().curr_artp;
    // A body still arriving is finished first, since its lines have to be read from the connection
    // before another reply can be.
    if (server_state().body_pos >= 0) {
        nntp_finishbody(0);
        setspin(0);
        cache_state().untrim_cache = false;
        return;
    }
    if (reader_state().mode == 't') {
        // Each step is true only when it reached its end, so the chain stops at the first one
        // interrupted by a key. The selector gets its subjects first; outside it a threaded group
        // has its articles threaded first.
        if (cache_subjects() && cache_xrefs()) {
            chase_xrefs(true);
            if (top_state().ThreadedGroup)
                cache_all_arts();
            else
                cache_unread_arts();
        }
    } else if ((!top_state().ThreadedGroup || cache_all_arts()) && cache_subjects() &&
               cache_unread_arts() && cache_xrefs())
        chase_xrefs(true);
    if (!input_pending() && !macro_pending() && score_state().sc_initialized) sc_lookahead(true);
    setspin(0);
    cache_state().untrim_cache = false;
}

void look_ahead() {
    if (top_state().ThreadedGroup) {
        // The step forward is made on artp and art themselves, starting from the current article,
        // and they are not put back here.
        thread_state().artp = thread_state().curr_artp;
        reader_state().art =
            thread_state().curr_artp ? article_num(thread_state().curr_artp) : reader_state().art;
        inc_art(reader_state().selected_only, false);
        if (thread_state().artp && reader_state().art) parseheader(reader_state().art);
        return;
    }
    if (reader_state().art + 1 <= active_state().lastart) parseheader(reader_state().art + 1);
}

// True means that `out` holds the answer, which is empty for an article that is missing, out of
// range or without a readable header. False means that the line is not held, and without `fill` no
// attempt was made to get it.
bool fetchcache(art_num n, int kind, bool fill, std::string& out) {
    article_rec* a = article_ptr(n);
    if (n < active_state().absfirst || n > active_state().lastart || !a ||
        (a->flags & af_missing)) {
        out = nullstr;
        return true;
    }
    if (get_cached_line(ref_of_num(n), kind, cache_state().untrim_cache, out)) return true;
    if (!fill) return false;
    if (!parseheader(n)) {
        out = nullstr;
        return true;
    }
    // The header has been parsed, so the line is now in the record if the parser stored one;
    // otherwise this gives false.
    return get_cached_line(ref_of_num(n), kind, cache_state().untrim_cache, out);
}

} // namespace vonk
