// A small hand-made group for the thread, selector and tree tests: records
// filled as from overview lines and threaded by their references.
#pragma once

#include "cache.h"
#include "newsfix.h"
#include "rthread.h"
#include "rtselect.h"
#include "rtselpage.h"
#include "ruv.h"
#include "thread.h"

#include <cstring>
#include <string>

namespace vonktest {

using namespace vonk;

// Sets up one small newsgroup for each test and threads articles into it one at a time. SetUp
// replaces the global selector, thread, reader, top and cache states, then open_group writes the
// active and newsrc entries and builds the cache. After that, add fills the record of one article
// number and hands it to the threading code, and all_threads turns the linked result into text to
// compare. An article can be added once the cache stands, since its record is looked up there.
class ThreadTest : public NewsTest {
  protected:
    void SetUp() override {
        NewsTest::SetUp();
        server_state().listgroup_works = false;
        switches().try_ov = switches().try_mt = 0;
        selector() = SelectorState{};
        thread_state() = ThreadState{};
        reader_state().mode = 'n';
        top_state() = TopState{};
        top_state().ThreadedGroup = true;
        cache_state() = CacheState{}; // the last test's TearDown closed it
        cache_init();
        open_group(20, "");
    }
    void TearDown() override {
        close_cache();
        NewsTest::TearDown();
    }
    void open_group(art_num last, const char* readlist) {
        // Closing the old cache first lets a test call this again with another last, such as 71 in
        // place of SetUp's 20.
        close_cache();
        rc_reset();
        active("g 0000000020 0000000001 y\n");
        newsrc(std::string("g:") + readlist + "\n");
        top_state().ng = 0;
        reader_state().ngname = "g";
        active_state().absfirst = 1;
        active_state().lastart = last;
        build_cache();
    }
    // article n arrives with its header data, as from an overview line
    void add(art_num n, const char* id, const char* subject, const char* refs, int32_t date) {
        art_ref r = ref_of_num(n);
        article_rec& a = *rec_of(r);
        a.date = date;
        a.msgid = rec_str(id);
        a.from = shared_rec_str("someone@x");
        set_subj_line(r, subject, static_cast<int>(strlen(subject)));
        // The references travel in the shared threading state, not in the record, so they are set
        // anew before thread_article runs.
        threading_state().references = refs;
        if (valid_article(r)) thread_article(r);
    }
    std::string id(art_ref r) {
        // "-" stands for no article and "?" for a record without a message id.
        if (!r) return "-";
        return rec_of(r)->msgid ? std::string(*rec_of(r)->msgid) : "?";
    }
    std::string thread_order(subject_rec* s) {
        std::string out;
        for (art_ref a = first_art(s); a; a = next_art(a))
            out += (out.empty() ? "" : " ") + id(a);
        return out;
    }
    std::string all_threads() {
        // The walk below follows the sorted order, so counting and sorting come first.
        count_subjects(1);
        sort_subjects();
        std::string out;
        for (subject_rec* s = next_subj(nullptr, 0); s; s = next_subj(s, 0))
            out += thread_order(s) + "\n";
        return out;
    }
    art_ref N(art_num n) { return ref_of_num(n); }
};

} // namespace vonktest
