// The records of the open group: one per article number and one per
// distinct subject, kept for six hours after the group is left.  Records
// are linked by reference (an index into `article_list`, or a record of the
// detached pool), so growing the array moves no link.
#pragma once

#include "common.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vonk {

// a link to an article record: 0 none, n > 0 element n - 1 of
// `article_list`, n < 0 element -n - 1 of the detached pool
using art_ref = int32_t;

enum : uint16_t {
    af_sel = 0x0001,
    af_del = 0x0002,
    af_resel = 0x0004,
    af_listed = 0x0010,
    af_read = 0x0020,
    af_cached = 0x0040,
    af_threaded = 0x0080,
    af_missing = 0x0100,
    af_has_re = 0x0200,
    af_chase_xref = 0x0400,
    af_delayed_unmark = 0x1000,
    af_from_short = 0x2000,
    af_detached = 0x4000,
    af_placeholder = 0x8000,
};

enum : uint16_t {
    sjf_sel = 0x0001,
    sjf_del = 0x0002,
    sjf_resel = 0x0004,
    sjf_saved_sel = 0x0008,
    sjf_listed = 0x0010,
    sjf_visit = 0x0200,
    sjf_auto_select = 0x0400,
    sjf_short_text = 0x1000,
};

struct subject_rec;

// An owned text of exactly its length: a group holds two per article, so
// no spare room and no separate string object.
class rec_str {
  public:
    rec_str() = default;
    explicit rec_str(std::string_view s) : p_(new char[s.size() + 1]) {
        s.copy(p_.get(), s.size());
        p_[s.size()] = 0;
    }
    explicit operator bool() const { return p_ != nullptr; }
    std::string_view operator*() const { return p_ ? std::string_view(p_.get()) : ""; }
    const char* c_str() const { return p_ ? p_.get() : ""; }
    char* data() { return p_.get(); }
    void reset() { p_.reset(); }

  private:
    std::unique_ptr<char[]> p_;
};

extern const std::string nullstr;

// A text many records share (a group's authors repeat across hundreds of
// articles): each distinct text is kept once for the program's life and
// the record holds only its address.
class shared_rec_str {
  public:
    shared_rec_str() = default;
    explicit shared_rec_str(std::string_view s) : p_(intern(s)) {}
    explicit operator bool() const { return p_ != nullptr; }
    std::string_view operator*() const { return p_ ? std::string_view(p_) : ""; }
    const char* c_str() const { return p_ ? p_ : ""; }
    void reset() { p_ = nullptr; }

  private:
    static const char* intern(std::string_view s);
    const char* p_ = nullptr;
};

// The Xref text of a record: owned, or the shared `nullstr` once known to
// name nothing to chase.  Moving a record hands the text over, so a record
// dropped with the array frees its own.
class xref_text {
  public:
    xref_text() = default;
    xref_text(const xref_text&) = delete;
    xref_text(xref_text&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    xref_text& operator=(xref_text&& o) noexcept {
        if (this != &o) {
            drop();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    ~xref_text() { drop(); }
    // a text made with new (taken over), &nullstr or null
    xref_text& operator=(const std::string* p) {
        if (p != p_) {
            drop();
            p_ = p;
        }
        return *this;
    }
    operator const std::string*() const { return p_; }
    const std::string& operator*() const { return *p_; }

  private:
    void drop() {
        if (p_ != &nullstr) delete p_;
        p_ = nullptr;
    }
    const std::string* p_ = nullptr;
};

struct article_rec {
    subject_rec* subject = nullptr;
    shared_rec_str from;
    rec_str msgid;
    xref_text xrefs;
    int32_t date = 0;
    art_ref parent = 0, first_child = 0, next_sibling = 0, next_in_subject = 0;
    uint16_t flags = 0;
    uint16_t auto_flags = 0;
};

struct subject_rec {
    subject_rec *next = nullptr, *prev = nullptr;
    art_ref first_article = 0;
    art_ref thread = 0;
    subject_rec* thread_ring = nullptr;
    std::string text; // "Re: " and the normalised subject
    int32_t date = 0;
    uint16_t flags = 0;
    int16_t visible_count = 0;
};

// The open group's article cache: its records, its subjects and how far its
// background filling has come. A fresh one is an empty cache that was never
// built (close_cache first, so the old records' cross-references are freed).
struct CacheState {
    std::vector<article_rec> article_list; // the records, by art_ref - 1
    size_t cached_cnt = 0;                 // slots of article_list
    std::string cached_ng;                 // the group the cache was built for
    art_num cached_absfirst = 0;           // that group's first article then
    time_t cached_time = 0;                // when it was built or last grown
    subject_rec* first_subject = nullptr;  // the subjects' list, in order
    subject_rec* last_subject = nullptr;   // its end
    long subject_count = 0;                // the subjects in it
    art_num first_cached = 0;              // the first article with its headers cached
    art_num last_cached = 0;               // the last, below which all are cached
    art_num subj_to_get = 0;               // the next article whose subject is fetched
    art_num xref_to_get = 0;               // the next article whose cross-references are fetched
    bool cached_all_in_range = false;      // first_cached..last_cached is complete
    bool untrim_cache = false;             // the records before firstart are kept filled
    bool sel_rereading = false;            // read articles are the visible ones
    art_ref sentinel_artp = 0;             // the current article when background caching began
    time_t (*cache_clock)() = [] { return time(nullptr); }; // the time source (tests set their own)
    bool have_cache = false;                                // article_list holds a built cache
    // records not in the group's range (references to unseen articles)
    std::vector<std::unique_ptr<article_rec>> detached;
    std::vector<std::unique_ptr<subject_rec>> subjects; // the owners of the subjects' records
    // subject key (the text after "Re: ") to record; grows with its load
    std::unordered_map<std::string_view, subject_rec*> subj_hash;
    // the first join_subject_len bytes of a subject to record; made on first use
    std::unordered_map<std::string, subject_rec*> shortsubj_hash;
    bool have_shortsubj = false; // shortsubj_hash is made
};
CacheState& cache_state();

article_rec* rec_of(art_ref r);      // null for 0
article_rec* article_ptr(art_num n); // null outside absfirst..lastart
art_ref ref_of_num(art_num n);
art_num article_num(art_ref r); // 0 for detached records
art_ref new_detached();

void build_cache();
void grow_cache(art_num newlast);
void close_cache();
void set_subj_line(art_ref ap, const char* text, int len);
void cache_article(art_ref ap);
void uncache_article(art_ref ap, bool remove_empty_subject);
bool article_visible(const article_rec& a);

// a cached header line of the kinds marked cached; false when not held
bool get_cached_line(art_ref ap, int kind, bool untrim, std::string& out);
void set_cached_line(art_ref ap, int kind, std::string value);
void clear_article(article_rec& a);
void drop_detached(); // every detached record, with the thread structure

void check_for_near_subj(art_ref ap);
void change_join_subject_len(int len);
void check_poster(art_ref ap);
bool art_data(art_num first, art_num last, bool in_background, bool all_articles);
bool cache_range(art_num first, art_num last);
bool cache_all_arts();
bool cache_subjects();
bool cache_xrefs();
bool cache_unread_arts();
void cache_until_key();
void look_ahead();
// a header value served from the records; `fill` parses the header when
// they lack it. false: no value (a kind that is not cached)
bool fetchcache(art_num n, int kind, bool fill, std::string& out);
// the header sink of the parser fills the records
void cache_init();

} // namespace vonk
