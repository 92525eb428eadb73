// The records of an open group: subject attachment and normalisation, the
// cached header lines, growth with held links and six-hour reuse.
#include "bits.h"
#include "cache.h"
#include "head.h"
#include "newsfix.h"
#include "ruv.h"

using namespace vonk;
using vonktest::NewsTest;

namespace {

// Seconds shown to the cache in place of the real time. The tests move it by hand, so an age limit
// can be met to the second.
time_t fake_now;

// Gives each test a newly built cache for group a.b, articles 1 to 10 with 1-3 read. The clock is
// installed before build_cache, so ages are counted in fake time from the start.
class CacheTest : public NewsTest {
  protected:
    void SetUp() override {
        NewsTest::SetUp();
        cache_state() = CacheState{}; // the last test's TearDown closed it
        server_state().listgroup_works = false;
        switches().try_ov = switches().try_mt = 0;
        active("a.b 0000000010 0000000001 y\n");
        newsrc("a.b: 1-3\n");
        top_state().ng = 0;
        reader_state().ngname = "a.b";
        active_state().absfirst = 1;
        active_state().lastart = 10;
        fake_now = 1000000;
        cache_state().cache_clock = [] { return fake_now; };
        close_cache();
        build_cache();
    }
    void TearDown() override {
        close_cache();
        NewsTest::TearDown();
    }
    // "(none)" stands for a failed lookup, which keeps it distinct from a subject that is present
    // but empty.
    std::string subj(art_num n) {
        std::string v;
        return get_cached_line(ref_of_num(n), SUBJ_LINE, false, v) ? v : "(none)";
    }
};

} // namespace

TEST_F(CacheTest, SubjectsAndLines) {
    // 10 articles plus 11 further records; GrowthAndReuse sees the same surplus, 5011 for 5000.
    EXPECT_EQ(cache_state().cached_cnt, 21u);
    EXPECT_EQ(read_marks_state().firstart, 4);
    EXPECT_TRUE(article_ptr(3)->flags & af_read);
    EXPECT_FALSE(article_ptr(4)->flags & af_read);

    // Both articles share one record whose text carries a single "Re: ". Whether an article is
    // itself a reply is kept apart from that text, so 5 still reads back as plain "hello".
    set_cached_line(ref_of_num(4), SUBJ_LINE, "Re: Re: hello");
    set_cached_line(ref_of_num(5), SUBJ_LINE, "hello");
    EXPECT_EQ(article_ptr(4)->subject, article_ptr(5)->subject);
    EXPECT_EQ(article_ptr(4)->subject->text, "Re: hello");
    EXPECT_EQ(subj(4), "Re: hello");
    EXPECT_EQ(subj(5), "hello");
    // Leading blanks and the reply mark go, runs of blanks become one space, and a newline becomes
    // a space. Two trailing spaces vanish, yet a single one stays.
    struct {
        const char* in;
        const char* text;
    } cases[] = {
        {"abc\t\t def  ", "Re: abc def"},
        {"a\tb ", "Re: a b "},
        {"  \tRE^2: x\ny", "Re: x y"},
        {"", "Re: "},
    };
    art_num n = 6;
    for (auto& c : cases) {
        set_cached_line(ref_of_num(n), SUBJ_LINE, c.in);
        EXPECT_EQ(article_ptr(n)->subject->text, c.text) << c.in;
        n++;
    }
    // One subject shared by 4 and 5, plus one each for 6 to 9.
    EXPECT_EQ(cache_state().subject_count, 5);

    // a cut subject made whole: the record takes the new text
    subject_rec* s = article_ptr(6)->subject;
    set_cached_line(ref_of_num(6), SUBJ_LINE, "abc def");
    EXPECT_EQ(article_ptr(6)->subject, s);
    set_cached_line(ref_of_num(6), SUBJ_LINE, "abc def ghi");
    EXPECT_EQ(article_ptr(6)->subject, s);
    EXPECT_EQ(s->text, "Re: abc def ghi");

    set_cached_line(ref_of_num(4), XREF_LINE, "host a.b:4");
    // The address is compared, not the text: an Xref naming only this group is replaced by the
    // shared nullstr.
    EXPECT_EQ(article_ptr(4)->xrefs, &nullstr);
    set_cached_line(ref_of_num(5), XREF_LINE, "host a.b:5 c.d:9");
    EXPECT_EQ(*article_ptr(5)->xrefs, "host a.b:5 c.d:9");
    set_cached_line(ref_of_num(4), FROM_LINE, "Ann <a@b>");
    std::string v;
    EXPECT_TRUE(get_cached_line(ref_of_num(4), FROM_LINE, true, v));
    EXPECT_EQ(v, "Ann <a@b>");
    EXPECT_FALSE(get_cached_line(ref_of_num(4), MSGID_LINE, false, v));
}

TEST_F(CacheTest, ChainsByDateAndGone) {
    int32_t dates[] = {30, 10, 30, 20};
    for (art_num n = 4; n <= 7; n++) {
        // The date has to be in place before cache_article, since the subject's chain is ordered
        // by it.
        article_ptr(n)->date = dates[n - 4];
        set_cached_line(ref_of_num(n), SUBJ_LINE, "same");
        cache_article(ref_of_num(n));
    }
    subject_rec* s = article_ptr(4)->subject;
    std::vector<art_num> order;
    for (art_ref r = s->first_article; r; r = rec_of(r)->next_in_subject)
        order.push_back(article_num(r));
    EXPECT_EQ(order, (std::vector<art_num>{5, 7, 4, 6})); // equal dates keep arrival order
    EXPECT_TRUE(s->flags & sjf_visit);

    // Article 6 still holds the subject after these three go; the record leaves the list only with
    // its last article.
    for (art_num n : {5, 7, 4})
        uncache_article(ref_of_num(n), true);
    EXPECT_EQ(cache_state().subject_count, 1);
    EXPECT_TRUE(article_ptr(5)->flags & af_missing);
    uncache_article(ref_of_num(6), true);
    EXPECT_EQ(cache_state().subject_count, 0);
    EXPECT_EQ(cache_state().first_subject, nullptr);
    EXPECT_EQ(article_ptr(6)->subject, nullptr);
}

TEST_F(CacheTest, GrowthAndReuse) {
    // A record outside the numbered range, so growth is checked for links to both kinds.
    art_ref placeholder = new_detached();
    article_ptr(5)->parent = placeholder;
    article_ptr(6)->parent = ref_of_num(5);
    set_cached_line(ref_of_num(5), SUBJ_LINE, "kept");
    active_state().lastart = 20; // 10 above the old high number: the spare records hold it
    grow_cache(active_state().lastart);
    EXPECT_EQ(cache_state().cached_cnt, 21u);
    active_state().lastart = 5000;
    // 5000 exceeds the spare records, so the store must grow; articles are looked up afresh
    // afterwards.
    grow_cache(active_state().lastart);
    EXPECT_EQ(cache_state().cached_cnt, 5011u);
    EXPECT_EQ(article_ptr(6)->parent, ref_of_num(5));
    EXPECT_EQ(rec_of(article_ptr(5)->parent)->flags & af_detached, af_detached);
    EXPECT_EQ(subj(5), "kept");

    active_state().lastart = 10;
    // One second short of six hours: the cache is reused.
    fake_now += 21599;
    build_cache();
    EXPECT_EQ(subj(5), "kept");
    // Now the full six hours have passed even since the last build_cache call, so the subjects are
    // dropped.
    fake_now += 21600;
    build_cache();
    EXPECT_EQ(subj(5), "(none)");

    set_cached_line(ref_of_num(5), SUBJ_LINE, "again");
    // The clock stands still here, so the changed first article alone forces the rebuild.
    active_state().absfirst = 2;
    build_cache();
    EXPECT_EQ(cache_state().subject_count, 0);
}
