// Reading the loomer database: its totals, string blocks, root and article
// records and Message-IDs, in the byte order it was written in.
#include "mt.h"

#include "bits.h"
#include "charsubst.h"
#include "ngdata.h"
#include "nntp.h"
#include "sw.h"
#include "thread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace vonk {

// The byte orders of this host and of the thread database, found when the
// database is opened and used by every number read from it.
static ThreadFileState the_thread_files;
ThreadFileState& thread_file_state() {
    return the_thread_files;
}

namespace {

// Finds where this host puts each byte of an integer, index 0 being the most significant. Entries
// 0 to 3 describe 32-bit values, entries 4 and 5 describe 16-bit ones. A little-endian host gives
// 3 2 1 0 and 1 0, a big-endian one the identity map.
void host_bmap() {
    static const unsigned char identity[6] = {0, 1, 2, 3, 0, 1};
    memcpy(thread_file_state().my_bmap, identity, 6);
    uint32_t l = 1;
    unsigned char lb[4];
    bool found = true;
    // A single 1 is shifted up one byte per round, and the position where it turns up in memory is
    // the place of that significance.
    for (int sig = 3; sig >= 0 && found; sig--, l <<= 8) {
        memcpy(lb, &l, 4);
        found = false;
        for (int pos = 0; pos < 4; pos++)
            if (lb[pos] == 1) {
                thread_file_state().my_bmap[sig] = static_cast<unsigned char>(pos);
                found = true;
            }
    }
    uint16_t w = 1;
    unsigned char wb[2];
    for (int sig = 1; sig >= 0 && found; sig--, w = static_cast<uint16_t>(w << 8)) {
        memcpy(wb, &w, 2);
        found = false;
        for (int pos = 0; pos < 2; pos++)
            if (wb[pos] == 1) {
                thread_file_state().my_bmap[4 + sig] = static_cast<unsigned char>(pos);
                found = true;
            }
    }
    // A failed probe may leave the map half written, so the whole identity map is put back.
    if (!found) memcpy(thread_file_state().my_bmap, identity, 6);
}

// integers as the database stores them: byte k of significance lies at
// the position the database's map names
uint32_t L(const unsigned char* p) {
    // With the map 3 2 1 0, the bytes 01 02 00 00 give 0x0201, or 513. The mask keeps the index
    // inside the four bytes whatever map the server sent.
    uint32_t v = 0;
    for (int k = 0; k < 4; k++)
        v = (v << 8) | p[thread_file_state().mt_bmap[k] & 3];
    return v;
}

uint16_t W(const unsigned char* p) {
    return static_cast<uint16_t>((p[thread_file_state().mt_bmap[4] & 1] << 8) |
                                 p[thread_file_state().mt_bmap[5] & 1]);
}

// Signed reading is needed for fields where negative values have a meaning: 0xFFFF becomes -1,
// which ends a list of Message-IDs, and parent offsets point backwards.
int16_t SW(const unsigned char* p) {
    return static_cast<int16_t>(W(p));
}

// One nntp_read may deliver less than asked, so reading goes on until the length is filled. A
// length of 0 succeeds without touching the connection.
bool read_exact(void* dest, size_t len) {
    auto* d = static_cast<char*>(dest);
    size_t got = 0;
    while (got < len) {
        int n = nntp_read(d + got, static_cast<long>(len - got));
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Whatever remains of the reply must be consumed before the next command, or it would be taken for
// that command's answer.
void discard_rest() {
    char junk[4096];
    while (server_state().rawbytes > 0 && nntp_read(junk, sizeof junk) > 0) {
    }
}

bool quiet() {
    return reader_state().use_runback;
}

void dot() {
    if (!quiet()) {
        putchar('.');
        fflush(stdout);
    }
}

// the next NUL-terminated string of a block
bool next_string(const std::vector<char>& block, size_t& pos, std::string& out) {
    // A string without its NUL inside the block is a failure, and pos moves only on success. In a
    // block holding "ab" and "c", the first call moves pos from 0 to 3.
    if (pos >= block.size()) return false;
    const char* s = block.data() + pos;
    size_t n = strnlen(s, block.size() - pos);
    if (pos + n >= block.size()) return false;
    out.assign(s, n);
    pos += n + 1;
    return true;
}

// What the database holds while it is read: the records by index, and the
// links by index until every one is checked.
struct Database {
    unsigned nroot, narticle, nsubject, nauthor, ndomain;
    std::vector<std::string> authors;
    std::vector<subject_rec*> subj;
    std::vector<long> subj_top;
    std::vector<art_ref> recs;
    // Indexes into recs, with -1 for no link. They stay out of the records until links_make_trees
    // has passed them.
    std::vector<long> child, sibling;
};

std::string decoded(const std::string& text) {
    return decode_header(text.c_str());
}

// The block of author names and subjects, and the counts around it.
bool read_names(Database& db, uint32_t s1) {
    // The counts are read only to get past them; the names follow directly in the stream.
    std::vector<unsigned char> counts(size_t(db.nauthor) * 2);
    if (!read_exact(counts.data(), counts.size())) return false;
    dot();
    std::vector<char> block(s1);
    if (!read_exact(block.data(), block.size())) return false;
    dot();
    if (block.empty() || block.back()) return false;
    size_t pos = 0;
    db.authors.resize(db.nauthor);
    for (std::string& a : db.authors) {
        if (!next_string(block, pos, a)) return false;
        a = decoded(a);
    }
    db.subj.resize(db.nsubject);
    // set_subj_line works on an article, so one detached record serves for all subjects. Its
    // subject is cleared before each call and after the last, leaving the subject records held by
    // db.subj alone.
    art_ref scratch = new_detached();
    for (subject_rec*& s : db.subj) {
        std::string text;
        if (!next_string(block, pos, text)) return false;
        std::string t = decoded(text);
        size_t n = strlen(t.c_str());
        rec_of(scratch)->subject = nullptr;
        set_subj_line(scratch, t.data(), static_cast<int>(n));
        s = rec_of(scratch)->subject;
        if (n == 72) s->flags |= sjf_short_text;
    }
    rec_of(scratch)->subject = nullptr;
    // Bytes left over mean that the counts and the block do not agree.
    if (pos != block.size()) return false;
    counts.resize(size_t(db.nsubject) * 2);
    if (!read_exact(counts.data(), counts.size())) return false;
    dot();
    return true;
}

// The thread roots: each ties a run of subjects into a ring.
bool read_roots(Database& db) {
    // Subjects that no root claims keep -1 and end up without a thread.
    db.subj_top.assign(db.nsubject, -1);
    unsigned next_subject = 0;
    for (unsigned i = 0; i < db.nroot; i++) {
        unsigned char r[12];
        if (!read_exact(r, sizeof r)) return false;
        unsigned top = W(r + 4), count = W(r + 8);
        // next_subject never exceeds nsubject, so the subtraction cannot wrap round. top can only
        // be checked as an index here, since the article records are read later.
        if (top >= db.narticle || count < 1 || count > db.nsubject - next_subject) return false;
        for (unsigned k = 0; k < count; k++) {
            subject_rec* s = db.subj[next_subject + k];
            // Subjects are taken in order, count at a time. A count of 3 links 0 to 1, 1 to 2 and
            // 2 back to 0; a count of 1 links the subject to itself.
            s->thread_ring = db.subj[next_subject + (k + 1) % count];
            db.subj_top[next_subject + k] = top;
        }
        next_subject += count;
    }
    return true;
}

// Records are read in index order. A parent lies earlier, so it can be linked at once; children
// and siblings lie ahead and are only noted by index.
bool read_articles(Database& db) {
    unsigned narticle = db.narticle;
    db.recs.resize(narticle);
    db.child.assign(narticle, -1);
    db.sibling.assign(narticle, -1);
    std::unordered_set<art_ref> seen;
    for (unsigned i = 0; i < narticle; i++) {
        unsigned char r[24];
        if (!read_exact(r, sizeof r)) return false;
        art_num num = static_cast<art_num>(L(r));
        art_ref ref =
            num >= active_state().absfirst && num <= active_state().lastart ? ref_of_num(num) : 0;
        // one article listed twice would be linked and cached twice over,
        // and its lists would run in circles
        if (ref && !seen.insert(ref).second) return false;
        // An article outside the group's range still has a place in the tree, so it gets a
        // detached record, marked missing and read.
        if (!ref) {
            ref = new_detached();
            rec_of(ref)->flags |= af_missing | af_read;
        }
        db.recs[i] = ref;
        article_rec& a = *rec_of(ref);
        a.date = static_cast<int32_t>(L(r + 4));
        int sidx = SW(r + 8), aidx = SW(r + 10);
        unsigned flags = W(r + 12);
        if (switches().olden_days <= 1 && !(flags & 4)) a.xrefs = &nullstr;
        // Only the upper bounds are checked here; a negative index means there is no author or
        // subject, and is handled where each is used.
        if (aidx >= static_cast<int>(db.nauthor) || sidx >= static_cast<int>(db.nsubject))
            return false;
        if (aidx >= 0) a.from = shared_rec_str(db.authors[size_t(aidx)]);
        a.subject = sidx >= 0 ? db.subj[size_t(sidx)] : nullptr;
        // The field only says whether there is a child, which is then the very next record. The
        // last record therefore cannot have one.
        if (W(r + 14)) {
            if (i + 1 >= narticle) return false;
            db.child[i] = i + 1;
        }
        long p = SW(r + 16), sb = SW(r + 20);
        // The offset is relative and must be negative: record 5 with -2 has parent 3. Zero means
        // no parent, and a result at or after i is refused because that record is not yet filled
        // in.
        if (p) {
            if (long(i) + p < 0 || long(i) + p >= long(i)) return false;
            a.parent = db.recs[size_t(long(i) + p)];
        }
        // Sibling offsets run forward only: record 5 with 3 has sibling 8.
        if (sb) {
            if (sb < 0 || long(i) + sb >= long(narticle)) return false;
            db.sibling[i] = long(i) + sb;
        }
        if (a.subject) {
            if (!(a.flags & af_missing)) {
                a.flags |= af_from_short | af_threaded;
                // The database's bit has the opposite sense: af_has_re is set when it is clear.
                if (!(flags & 1)) a.flags |= af_has_re;
            }
            // Ancestors without a subject take this one, up to the first that has its own. They
            // keep af_missing, so link_and_cache still does not cache them.
            for (art_ref up = a.parent; up && !rec_of(up)->subject; up = rec_of(up)->parent)
                rec_of(up)->subject = a.subject;
        } else
            a.flags |= af_placeholder | af_missing;
    }
    return true;
}

// The message-ids, local parts grouped by domain.
bool read_message_ids(Database& db, uint32_t s2) {
    std::vector<char> ids(s2);
    if (!read_exact(ids.data(), ids.size())) return false;
    dot();
    if (ids.empty() || ids.back()) return false;
    // Room for one entry per article and a closing -1 for each group, which are the domains plus
    // the group without a domain.
    std::vector<unsigned char> list((size_t(db.ndomain) + db.narticle + 1) * 2);
    if (!read_exact(list.data(), list.size())) return false;
    dot();
    size_t ip = 0, lp = 0, nlist = list.size() / 2;
    for (unsigned g = 0; g <= db.ndomain; g++) {
        std::string domain;
        if (g && !next_string(ids, ip, domain)) return false;
        for (;;) {
            if (lp >= nlist) return false;
            int idx = SW(&list[2 * lp++]);
            if (idx == -1) break;
            if (idx < 0 || idx >= static_cast<int>(db.narticle)) return false;
            std::string local;
            if (!next_string(ids, ip, local)) return false;
            std::string id = g ? "<" + local + "@" + domain + ">" : "<" + local + ">";
            normalise_msgid(id);
            art_ref ref = db.recs[size_t(idx)];
            article_rec& a = *rec_of(ref);
            // The old ID must be forgotten while the record still holds it, before the new one
            // replaces it.
            if (a.msgid) forget_msgid(ref);
            a.msgid = rec_str(id);
            enter_msgid(ref);
        }
    }
    return true;
}

// The links must make trees, or a walk over them might never end: every
// link points forward, a reply's parent lists it, and no record is
// reached through two links.
bool links_make_trees(const Database& db) {
    const auto& recs = db.recs;
    std::vector<char> linked(db.narticle, 0);
    for (unsigned i = 0; i < db.narticle; i++) {
        long child = db.child[i], sibling = db.sibling[i];
        for (long t : {child, sibling}) {
            if (t < 0) continue;
            // The first link to a record passes and marks it; a second one fails.
            if (linked[size_t(t)]++) return false;
        }
        if (child >= 0 && rec_of(recs[size_t(child)])->parent != recs[i]) return false;
        // Siblings must share a parent; for roots, both sides are 0.
        if (sibling >= 0 && rec_of(recs[size_t(sibling)])->parent != rec_of(recs[i])->parent)
            return false;
    }
    // Without this, a reply could name a parent whose list of children never reaches it.
    for (unsigned i = 0; i < db.narticle; i++)
        if (rec_of(recs[i])->parent && !linked[i]) return false;
    return true;
}

// Indexes become links, and the group's cache takes the articles.
void link_and_cache(const Database& db, art_num last) {
    const auto& recs = db.recs;
    // Runs only after all checks have passed. The links of every record are set before the first
    // article is cached.
    for (unsigned k = 0; k < db.nsubject; k++)
        db.subj[k]->thread = db.subj_top[k] >= 0 ? recs[size_t(db.subj_top[k])] : 0;
    for (unsigned i = 0; i < db.narticle; i++) {
        article_rec& a = *rec_of(recs[i]);
        a.first_child = db.child[i] >= 0 ? recs[size_t(db.child[i])] : 0;
        a.next_sibling = db.sibling[i] >= 0 ? recs[size_t(db.sibling[i])] : 0;
    }
    for (unsigned i = 0; i < db.narticle; i++) {
        article_rec& a = *rec_of(recs[i]);
        if (!(a.flags & af_missing) && a.subject) cache_article(recs[i]);
    }
    // Numbers the database did not supply as usable articles are uncached, and only the cached
    // ones have their poster checked.
    for (art_num n = active_state().absfirst; n <= last; n++) {
        art_ref r = ref_of_num(n);
        article_rec* a = rec_of(r);
        if (!a) continue;
        if ((a->flags & af_cached) && !(a->flags & af_missing))
            check_poster(r);
        else
            uncache_article(r, false);
    }
    cache_state().first_cached = active_state().absfirst;
    // When last lies below the group's first article, the range is left empty: with absfirst 100
    // and last 50, last_cached becomes 99.
    cache_state().last_cached = std::max(last, active_state().absfirst - 1);
    cache_state().cached_all_in_range = true;
}

// the database proper; false when it is damaged
bool read_database(art_num last, unsigned nroot, unsigned narticle, unsigned nsubject,
                   unsigned nauthor, unsigned ndomain, uint32_t s1, uint32_t s2) {
    // the blocks must fit in what the reply still holds: their sizes come
    // from the server and are not trusted to size a buffer
    if (s1 > static_cast<unsigned long>(std::max(server_state().rawbytes, 0L)) ||
        s2 > static_cast<unsigned long>(std::max(server_state().rawbytes, 0L)))
        return false;
    Database db{nroot, narticle, nsubject, nauthor, ndomain, {}, {}, {}, {}, {}, {}};
    // The calls follow the order of the data in the stream, and each needs what the earlier ones
    // stored. The first failure stops the reading, before link_and_cache changes the cache.
    if (!read_names(db, s1) || !read_roots(db) || !read_articles(db) || !read_message_ids(db, s2) ||
        !links_make_trees(db))
        return false;
    link_and_cache(db, last);
    return true;
}

} // namespace

bool mt_init() {
    thread_file_state().long_same = thread_file_state().word_same = true;
    nntp_command("XTHREAD DBINIT");
    long n = nntp_readcheck();
    if (n < 0) return false;
    unsigned char b[8] = {};
    // The first six bytes are the database's byte map and the seventh its version, so fewer than
    // seven are useless. At most eight are taken and the rest is discarded.
    size_t want = n < 8 ? static_cast<size_t>(n) : 8;
    bool ok = want >= 7 && read_exact(b, want);
    discard_rest();
    if (!ok) return false;
    if (b[6] != 2) {
        fputs("\nLoomer database is the wrong version -- ignoring it.\n", stdout);
        return false;
    }
    host_bmap();
    memcpy(thread_file_state().mt_bmap, b, 6);
    thread_file_state().word_same =
        !memcmp(thread_file_state().my_bmap + 4, thread_file_state().mt_bmap + 4, 2);
    thread_file_state().long_same =
        !memcmp(thread_file_state().my_bmap, thread_file_state().mt_bmap, 4);
    return true;
}

// False means only that a damaged database was given up and the cache rebuilt without it. Having
// no thread data to read, or too short a header, counts as true.
bool mt_data() {
    nntp_command("XTHREAD THREAD");
    if (nntp_readcheck() < 0) return true;
    if (switches().verbose && !quiet()) {
        fputs("\nGetting thread file.", stdout);
        fflush(stdout);
    }
    unsigned char t[28];
    if (!read_exact(t, sizeof t)) {
        discard_rest();
        return true;
    }
    // These fields are decoded with the map stored by mt_init, which must have succeeded first.
    art_num last = static_cast<art_num>(L(t + 4));
    uint32_t s1 = L(t + 8), s2 = L(t + 12);
    unsigned nroot = W(t + 16), narticle = W(t + 18), nsubject = W(t + 20);
    unsigned nauthor = W(t + 22), ndomain = W(t + 24);
    if (!nroot) {
        discard_rest();
        return true;
    }
    // The database may know later articles than this group's range holds, and link_and_cache looks
    // up every number up to last.
    if (last > active_state().lastart) last = active_state().lastart;
    bool ok = read_database(last, nroot, narticle, nsubject, nauthor, ndomain, s1, s2);
    discard_rest();
    if (ok) return true;
    // a damaged database: this group is read without it
    close_cache();
    // try_mt is off only during the rebuild, so that the database is not tried again for this
    // group; the user's setting then returns for the next ones.
    int keep = switches().try_mt;
    switches().try_mt = 0;
    build_cache();
    switches().try_mt = keep;
    return false;
}

} // namespace vonk
