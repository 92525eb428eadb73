// Threading, navigation, selection and sort orders over small hand-made
// groups, and the overview, XHDR and database readers against queued
// server replies.
#include "bits.h"
#include "cache.h"
#include "final.h"
#include "head.h"
#include "kfile.h"
#include "mt.h"
#include "newsfix.h"
#include "nntp.h"
#include "ov.h"
#include "rthread.h"
#include "rtselect.h"
#include "ruv.h"
#include "term.h"
#include "thread.h"
#include "threadfix.h"

using namespace vonk;
using vonktest::NewsTest;
using vonktest::ThreadTest;

TEST_F(ThreadTest, PlaceholderTakenOverInPlace) {
    add(2, "<r@x>", "Re: topic", "<p@X>", 200);
    art_ref ph = find_article("<p@x>");
    ASSERT_LT(ph, 0);
    EXPECT_EQ(rec_of(ph)->flags & (af_placeholder | af_missing), af_placeholder | af_missing);
    EXPECT_EQ(rec_of(ph)->date, 200); // the reply's date
    thread_state().curr_artp = ph;
    set_current(ph);
    EXPECT_EQ(reader_state().art, 0);
    add(3, "<p@x>", "topic", "", 100);
    EXPECT_EQ(rec_of(N(2))->parent, N(3));
    EXPECT_EQ(rec_of(N(3))->first_child, N(2));
    EXPECT_EQ(thread_state().curr_artp, N(3));
    EXPECT_EQ(thread_state().artp, N(3));
    EXPECT_EQ(reader_state().art, 3);
    EXPECT_EQ(rec_of(N(2))->subject->thread, N(3));
    EXPECT_FALSE(rec_of(N(3))->flags & (af_placeholder | af_missing));
    EXPECT_EQ(find_article("<p@x>"), N(3));

    // the same Message-ID under a second number: the later one is gone
    add(4, "<p@x>", "topic", "", 300);
    EXPECT_TRUE(rec_of(N(4))->flags & af_missing);
    EXPECT_EQ(all_threads(), "<p@x> <r@x>\n");
}

TEST_F(ThreadTest, ReferenceWalks) {
    // only the last known reference is looked up; unknown ones chain
    add(1, "<c@x>", "cee", "", 100);
    add(2, "<n@x>", "Re: cee", "<a@x> <b@x> <c@x>", 110);
    EXPECT_EQ(find_article("<a@x>"), 0);
    EXPECT_EQ(rec_of(N(2))->parent, N(1));
    add(3, "<m@x>", "em", "<e@x> <f@x>", 120);
    art_ref f = find_article("<f@x>"), e = find_article("<e@x>");
    EXPECT_EQ(rec_of(N(3))->parent, f);
    EXPECT_EQ(rec_of(f)->parent, e);
    EXPECT_EQ(rec_of(e)->parent, 0);
    EXPECT_EQ(rec_of(N(3))->subject->thread, e);
    EXPECT_EQ(rec_of(e)->subject, rec_of(N(3))->subject);
    // a later article sharing the expired ancestor joins, older root first
    add(4, "<o@x>", "oh", "<e@x>", 90);
    EXPECT_EQ(rec_of(N(4))->subject->thread, rec_of(N(3))->subject->thread);
    struct {
        const char* refs;
        const char* parent;
    } walks[] = {
        {"<c@x", "-"},          // no closing bracket
        {"<c@x.>", "-"},        // "." before ">"
        {"<c@x}", "<c@x>"},     // mangled closing bracket
        {"<c@x>>", "<c@x>"},    // doubled
        {"<c@x>, \t", "<c@x>"}, // trailing commas and blanks
        {"<@x>", "-"},          // nothing before "@"
        {"<c@>", "-"},          // nothing after it
    };
    art_num n = 5;
    for (auto& w : walks) {
        std::string sid = "<w" + std::to_string(n) + "@x>";
        add(n, sid.c_str(), "Re: cee", w.refs, 130);
        art_ref p = rec_of(N(n))->parent;
        EXPECT_EQ(p ? id(p) : "-", w.parent) << w.refs;
        n++;
    }
}

TEST_F(ThreadTest, SelfReferenceAndLoops) {
    add(1, "<s@x>", "self", "<s@x>", 100);
    EXPECT_EQ(rec_of(N(1))->parent, 0);
    add(2, "<l1@x>", "loop", "<l2@x>", 110);
    add(3, "<l2@x>", "loop", "<l1@x>", 120);
    // every walk ends, and each article is met once
    std::string order = all_threads();
    EXPECT_EQ(order, "<s@x>\n<l1@x> <l2@x>\n");
    for (art_num n = 1; n <= 3; n++) {
        int steps = 0;
        for (art_ref a = N(n); a && steps < 10; a = rec_of(a)->parent)
            steps++;
        EXPECT_LT(steps, 10) << n;
    }
}

TEST_F(ThreadTest, RememberedKillsOnPlaceholders) {
    // a junk-thread mark on an absent first article reaches its replies
    art_ref root = get_article("<root@x>");
    rec_of(root)->auto_flags = auto_kill_thread;
    add(1, "<r1@x>", "Re: junk", "<root@x>", 100);
    EXPECT_TRUE(rec_of(N(1))->flags & af_read);
    add(2, "<r2@x>", "Re: junk", "<root@x> <r1@x>", 110);
    EXPECT_TRUE(rec_of(N(2))->flags & af_read);
    // a subthread selection remembered on an article selects its replies
    add(3, "<t@x>", "keep", "", 100);
    rec_of(N(3))->auto_flags = auto_select_subthread;
    add(4, "<t1@x>", "Re: keep", "<t@x>", 110);
    EXPECT_TRUE(rec_of(N(4))->flags & af_sel);
    EXPECT_TRUE(reader_state().selected_only);
    EXPECT_FALSE(rec_of(N(3))->flags & af_sel); // the mark acts on arrivals
}

TEST_F(ThreadTest, Orders) {
    add(1, "<root@x>", "t", "", 100);
    add(2, "<r1@x>", "Re: t", "<root@x>", 110);
    add(3, "<r2@x>", "Re: t", "<root@x>", 120);
    add(4, "<r3@x>", "Re: t", "<root@x> <r1@x>", 130);
    subject_rec* s = rec_of(N(1))->subject;
    EXPECT_EQ(thread_order(s), "<root@x> <r1@x> <r3@x> <r2@x>");
    switches().breadth_first = true;
    EXPECT_EQ(thread_order(s), "<root@x> <r1@x> <r2@x> <r3@x>");
    switches().breadth_first = false;
    EXPECT_EQ(id(prev_art(N(3))), "<r3@x>");
    EXPECT_EQ(id(prev_art(N(2))), "<root@x>");
    EXPECT_EQ(prev_art(N(1)), 0);
    EXPECT_EQ(id(last_art(s)), "<r2@x>");

    set_current(N(2));
    EXPECT_TRUE(find_next_sib());
    EXPECT_EQ(reader_state().art, 3);
    EXPECT_TRUE(find_prev_sib());
    EXPECT_EQ(reader_state().art, 2);
    set_current(N(4));
    EXPECT_FALSE(find_next_sib()); // r2 has no reply at r3's depth
    EXPECT_TRUE(find_parent(false));
    EXPECT_EQ(reader_state().art, 2);
    set_current(N(4));
    EXPECT_TRUE(find_parent(true));
    EXPECT_EQ(reader_state().art, 1);
    EXPECT_FALSE(find_parent(false));
    EXPECT_EQ(reader_state().art, 1);
    EXPECT_TRUE(find_leaf(true));
    EXPECT_EQ(reader_state().art, 4);

    // unthreaded: the subject chain by date
    top_state().ThreadedGroup = false;
    EXPECT_EQ(thread_order(s), "<root@x> <r1@x> <r2@x> <r3@x>");
    EXPECT_EQ(id(prev_art(N(3))), "<r1@x>");
    top_state().ThreadedGroup = true;

    // a missing first root: the walk starts at the next article
    uncache_article(N(1), false);
    EXPECT_EQ(id(first_art(s)), "<r1@x>");
}

TEST_F(ThreadTest, MovesAndCounts) {
    open_group(10, " 1-2");
    add(1, "<a@x>", "alpha", "", 100);           // read
    add(2, "<a1@x>", "Re: alpha", "<a@x>", 110); // read
    add(3, "<b@x>", "beta", "", 120);
    add(4, "<g@x>", "gamma", "<b@x>", 130); // one thread, two subjects
    add(5, "<d@x>", "delta", "", 140);
    cache_state().last_cached = 5;
    count_subjects(1);
    EXPECT_EQ(thread_state().article_count, 3);
    EXPECT_EQ(read_marks_state().firstart, 3);
    sort_subjects();

    // subj_art on a thread read through: reread, first article
    thread_state().reread = false;
    EXPECT_EQ(subj_art(rec_of(N(1))->subject), N(1));
    EXPECT_TRUE(thread_state().reread);
    // next thread never stops twice in one thread
    set_current(N(3));
    visit_next_thread();
    EXPECT_EQ(reader_state().art, 5);
    visit_next_thread();
    EXPECT_EQ(thread_state().artp, 0);
    EXPECT_EQ(reader_state().art, active_state().lastart + 1);
    EXPECT_TRUE(thread_state().forcelast);

    top_article();
    EXPECT_EQ(reader_state().art, 3);
    inc_art(false, false);
    EXPECT_EQ(reader_state().art, 4);
    inc_art(false, false);
    EXPECT_EQ(reader_state().art, 5);
    // past the threaded articles: the first number above the cached range
    inc_art(false, false);
    EXPECT_EQ(reader_state().art, 6);
    set_current(N(5));
    dec_art(false, false);
    EXPECT_EQ(reader_state().art, 4);
    dec_art(false, true);
    EXPECT_EQ(reader_state().art, 3);
    dec_art(false, true);
    EXPECT_EQ(reader_state().art, 2);

    // a selection whose articles were read: kept by 1, dropped by 3
    select_article(N(3), 0);
    EXPECT_EQ(reader_state().selected_count, 1);
    set_read(N(3));
    count_subjects(1);
    EXPECT_TRUE(rec_of(N(3))->subject->flags & sjf_sel);
    count_subjects(3);
    EXPECT_FALSE(rec_of(N(3))->subject->flags & sjf_sel);

    // nothing visible: every subject is visited
    for (art_num n = 4; n <= 5; n++)
        set_read(N(n));
    reader_state().selected_only = false;
    count_subjects(1);
    for (subject_rec* s = cache_state().first_subject; s; s = s->next)
        EXPECT_TRUE(s->flags & sjf_visit) << s->text;
}

TEST_F(ThreadTest, SelectAndKill) {
    open_group(10, " 1");
    add(1, "<a@x>", "alpha", "", 100); // read
    subject_rec* s = rec_of(N(1))->subject;
    select_thread(N(1), 0);
    EXPECT_EQ(reader_state().selected_count, 0);
    EXPECT_TRUE(s->flags & sjf_auto_select);
    add(2, "<a1@x>", "Re: alpha", "<a@x>", 110);
    EXPECT_TRUE(rec_of(N(2))->flags & af_sel); // selected on arrival

    // select_article on a read article still marks its subject
    add(3, "<b@x>", "beta", "", 120);
    set_read(N(3));
    select_article(N(3), 0);
    EXPECT_TRUE(rec_of(N(3))->subject->flags & (sjf_sel | sjf_visit));
    EXPECT_FALSE(rec_of(N(3))->flags & af_sel);

    deselect_all();
    EXPECT_EQ(reader_state().selected_count, 0);
    deselect_article(N(2));
    EXPECT_EQ(reader_state().selected_count, 0);

    add(4, "<c@x>", "gamma", "", 130);
    add(5, "<c1@x>", "Re: gamma", "<c@x>", 140);
    select_article(N(5), 0);
    kill_subject(rec_of(N(4))->subject, 0);
    EXPECT_TRUE(rec_of(N(4))->flags & af_read);
    EXPECT_FALSE(rec_of(N(5))->flags & af_read); // selected: spared
    kill_subject(rec_of(N(4))->subject, kill_all | kill_remember);
    EXPECT_TRUE(rec_of(N(5))->flags & af_read);
    EXPECT_TRUE(rec_of(N(5))->auto_flags & auto_kill_thread);
    EXPECT_EQ(threading_state().localkf_changes, 2);
    unkill_subject(rec_of(N(4))->subject);
    EXPECT_FALSE(rec_of(N(4))->flags & af_read);

    // a record without a subject: marked read, the kill remembered
    art_ref lone = ref_of_num(9);
    kill_arts_thread(lone, 0);
    EXPECT_TRUE(rec_of(lone)->flags & af_read);
    EXPECT_TRUE(rec_of(lone)->auto_flags & auto_kill_thread);

    // a subthread: the article and its replies only
    add(6, "<d@x>", "delta", "", 150);
    add(7, "<d1@x>", "Re: delta", "<d@x>", 160);
    add(8, "<d2@x>", "Re: delta", "<d@x> <d1@x>", 170);
    kill_subthread(N(7), 0);
    EXPECT_FALSE(rec_of(N(6))->flags & af_read);
    EXPECT_TRUE(rec_of(N(7))->flags & af_read);
    EXPECT_TRUE(rec_of(N(8))->flags & af_read);
    unkill_subthread(N(7));
    EXPECT_FALSE(rec_of(N(8))->flags & af_read);
}

TEST_F(ThreadTest, SortOrders) {
    open_group(4, "");
    add(1, "<z@x>", "zulu", "", 100);
    add(2, "<a@x>", "alpha", "", 100); // same date: by subject text
    add(3, "<m@x>", "mike", "", 50);
    add(4, "<m1@x>", "other subject", "<m@x>", 40); // same thread, older
    count_subjects(1);
    sort_subjects();
    std::string order;
    for (subject_rec* s = cache_state().first_subject; s; s = s->next)
        order += s->text.substr(4) + ";";
    EXPECT_EQ(order, "other subject;mike;alpha;zulu;");
    selector().sel_direction = -1;
    sort_subjects();
    order.clear();
    for (subject_rec* s = cache_state().first_subject; s; s = s->next)
        order += s->text.substr(4) + ";";
    // the thread's subjects keep their own date order whatever the direction
    EXPECT_EQ(order, "alpha;zulu;other subject;mike;");

    selector().sel_sort = 4; // article numbers, newest first
    sort_articles();
    ASSERT_EQ(thread_state().artptr_list.size(), 4u);
    EXPECT_EQ(thread_state().artptr_list[0], N(4));
    EXPECT_EQ(thread_state().artptr_list[3], N(1));
    selector().sel_sort = 2; // authors, equal: by date, equal dates in number order
    selector().sel_direction = 1;
    sort_articles();
    EXPECT_EQ(thread_state().artptr_list[0], N(4));
    EXPECT_EQ(thread_state().artptr_list[2], N(1));
    EXPECT_EQ(thread_state().artptr_list[3], N(2));
    thread_state().have_artptr_list = false;
}

TEST_F(ThreadTest, NearSubjectsJoin) {
    add(1, "<m1@x>", "Meeting on Monday", "", 100);
    add(2, "<m2@x>", "Meeting on Tuesday", "", 110);
    add(3, "<s1@x>", "Meeting o", "", 120);
    add(4, "<s2@x>", "Meeting o", "", 130); // same subject: one thread already
    EXPECT_NE(rec_of(N(1))->subject->thread, rec_of(N(2))->subject->thread);
    change_join_subject_len(10);
    EXPECT_EQ(rec_of(N(1))->subject->thread, rec_of(N(2))->subject->thread);
    EXPECT_NE(rec_of(N(3))->subject->thread, rec_of(N(1))->subject->thread);
    add(5, "<m3@x>", "Meeting on Friday", "", 140);
    EXPECT_EQ(rec_of(N(5))->subject->thread, rec_of(N(1))->subject->thread);
    change_join_subject_len(0);
}

TEST_F(ThreadTest, GrowthHoldsLinks) {
    add(1, "<p@x>", "t", "", 100);
    add(2, "<c@x>", "Re: t", "<p@x> <gone@x>", 110);
    thread_state().curr_artp = N(2);
    set_current(N(2));
    active_state().lastart = 5000;
    grow_cache(active_state().lastart);
    add(4000, "<late@x>", "Re: t", "<c@x>", 120);
    EXPECT_EQ(rec_of(N(4000))->parent, N(2));
    EXPECT_EQ(thread_state().curr_artp, N(2));
    EXPECT_TRUE(rec_of(rec_of(N(2))->parent)->flags & af_detached);
    EXPECT_EQ(id(rec_of(N(2))->parent), "<gone@x>");
    EXPECT_EQ(thread_order(rec_of(N(1))->subject), "<p@x> <c@x> <late@x>");
}

// ------------------------------------------------------------- readers

TEST_F(ThreadTest, OverviewChunksAndXrefs) {
    open_group(100, "");
    auto line = [](int n, const std::string& extra) {
        return std::to_string(n) + "\tsubject " + std::to_string(n % 3) +
               "\tfrom@x\tThu, 1 Jan 1998 00:00:00 GMT\t<" + std::to_string(n) + "@x>\t\t100\t5" +
               extra + "\r\n";
    };
    std::string one = "224 ok\r\n";
    one += line(1, "");
    one += line(2, "");
    one += "3\ts\tf\td\t<3@x>\t\t1\r\n"; // six tabs: not an overview line
    one += line(4, "\tXref: host g:4 h:9");
    one += line(50, ""); // outside the chunk
    one += line(5, "\tXref: host g:5");
    one += line(40, "");
    one += ".\r\n";
    std::string two = "224 ok\r\n" + line(41, "") + line(100, "") + ".\r\n";
    reply(one + two);
    EXPECT_TRUE(ov_data(1, 100, false));
    EXPECT_EQ(sent(), "XOVER 1-40\r\nXOVER 41-100\r\n");
    EXPECT_TRUE(overview_state().ov_opened);
    EXPECT_EQ(rec_of(N(1))->xrefs, &nullstr); // learnt from article 4
    EXPECT_EQ(*rec_of(N(4))->xrefs, "host g:4 h:9");
    EXPECT_EQ(rec_of(N(5))->xrefs, &nullstr); // one group only
    EXPECT_TRUE(rec_of(N(3))->flags & af_missing);
    EXPECT_TRUE(rec_of(N(6))->flags & af_missing);
    EXPECT_FALSE(rec_of(N(50))->msgid);             // ignored in chunk one
    EXPECT_TRUE(rec_of(N(50))->flags & af_missing); // and absent from chunk two
    EXPECT_TRUE(rec_of(N(40))->flags & af_threaded);
    EXPECT_EQ(rec_of(N(41))->xrefs, &nullstr);
    EXPECT_EQ(cache_state().last_cached, 100);
    EXPECT_EQ(rec_of(N(1))->date, 883612800);
    ov_close();
    overview_state().ov_files_have_xrefs = false;
}

TEST_F(ThreadTest, OverviewInterruptReadsTheCommandAheadAway) {
    // the second chunk is asked for before the first one's lines are read;
    // an interrupt in the first leaves its reply on the connection, and it
    // must not be taken for the answer to the next command
    open_group(100, "");
    auto line = [](int n) {
        return std::to_string(n) + "\ts\tf@x\tThu, 1 Jan 1998 00:00:00 GMT\t<" + std::to_string(n) +
               "@x>\t\t100\t5\r\n";
    };
    reply("224 ok\r\n" + line(1) + line(2) + ".\r\n224 ok\r\n" + line(41) + ".\r\n" +
          "111 19980101000000\r\n");
    int_count = 1;
    EXPECT_FALSE(ov_data(1, 100, false));
    EXPECT_EQ(int_count, 0);
    EXPECT_EQ(sent(), "XOVER 1-40\r\nXOVER 41-100\r\n");
    EXPECT_FALSE(rec_of(N(41))->msgid);
    nntp_command("DATE");
    EXPECT_EQ(nntp_check(false), '1');
    EXPECT_STREQ(server_state().ser_line, "111 19980101000000");
    ov_close();
}

TEST_F(ThreadTest, XhdrRangeWithGaps) {
    top_state().ThreadedGroup = false;
    reply("221 subject fields follow\r\n10 ten\r\n13 thirteen\r\n.\r\n");
    EXPECT_EQ(prefetchlines(10, SUBJ_LINE), "ten");
    EXPECT_EQ(sent(), "XHDR subject 10-14\r\n");
    for (art_num n : {11, 12, 14})
        EXPECT_TRUE(rec_of(N(n))->flags & af_missing) << n;
    std::string v;
    EXPECT_TRUE(get_cached_line(N(13), SUBJ_LINE, false, v));
    EXPECT_EQ(v, "thirteen");
    // served from the record now, without the server
    EXPECT_EQ(prefetchlines(13, SUBJ_LINE), "thirteen");
    EXPECT_EQ(sent(), "");
    // a kind the records do not keep: one article
    reply("221 ok\r\n16 comp.x\r\n.\r\n");
    EXPECT_EQ(prefetchlines(16, NGS_LINE), "comp.x");
    EXPECT_EQ(sent(), "XHDR newsgroups 16\r\n");
    // a refusal gives no value: the header is read instead
    reply("500 what?\r\n221 16 <x@y> head\r\nNewsgroups: comp.y\r\nSubject: s\r\n\r\n.\r\n");
    EXPECT_EQ(prefetchlines(17, NGS_LINE), "comp.y");
    EXPECT_EQ(sent(), "XHDR newsgroups 17\r\nHEAD 17\r\n");
}

namespace {

// a loomer database in the given byte order
struct Db {
    bool big;
    std::string out;
    void l(uint32_t v) {
        for (int i = 0; i < 4; i++)
            out += static_cast<char>(big ? v >> (24 - 8 * i) : v >> (8 * i));
    }
    void w(int v) {
        auto u = static_cast<uint16_t>(v);
        out += static_cast<char>(big ? u >> 8 : u & 0xff);
        out += static_cast<char>(big ? u & 0xff : u >> 8);
    }
    void bytes(const std::string& s) { out += s; }
};

std::string raw(const std::string& data) {
    return "281 " + std::to_string(data.size()) + "\r\n" + data + "\r\n.\r\n";
}

std::string dbinit(bool big, int version = 2) {
    std::string d = big ? std::string("\0\1\2\3\0\1", 6) : std::string("\3\2\1\0\1\0", 6);
    d += static_cast<char>(version);
    d += '\0';
    return raw(d);
}

std::string database(bool big, int top1 = 3, int last_sibling = 0, uint32_t last_num = 5) {
    std::string long_subject(72, 's');
    std::string s1 = std::string("Ann\0topic\0", 10) + long_subject + '\0';
    std::string s2("whole@Y\0x\0a\0b\0c\0", 16);
    Db d{big, ""};
    d.l(1), d.l(5), d.l(uint32_t(s1.size())), d.l(uint32_t(s2.size()));
    d.w(2), d.w(4), d.w(2), d.w(1), d.w(1), d.w(0);
    d.w(1); // author counts
    d.bytes(s1);
    d.w(3), d.w(1);                            // subject counts
    d.l(0), d.w(0), d.w(0), d.w(1), d.w(0);    // root: article 0, one subject
    d.l(0), d.w(top1), d.w(0), d.w(1), d.w(0); // root: article 3
    auto art = [&](uint32_t num, uint32_t date, int subj, int flags, int kids, int parent,
                   int sib) {
        d.l(num), d.l(date), d.w(subj), d.w(0), d.w(flags), d.w(kids), d.w(parent), d.w(0),
            d.w(sib), d.w(0);
    };
    art(1, 100, 0, 1, 1, 0, 0);
    art(2, 110, 0, 4, 0, -1, 1);
    art(4, 120, 0, 0, 0, -2, 0);
    art(last_num, 130, 1, 1, 0, 0, last_sibling);
    d.bytes(s2);
    d.w(3), d.w(-1), d.w(0), d.w(1), d.w(2), d.w(-1);
    return raw(d.out);
}

} // namespace

TEST_F(ThreadTest, DatabaseBothByteOrders) {
    for (bool big : {true, false}) {
        open_group(5, "");
        reply(dbinit(big));
        ASSERT_TRUE(mt_init()) << big;
        EXPECT_EQ(thread_file_state().word_same && thread_file_state().long_same, !big);
        reply(database(big));
        EXPECT_TRUE(mt_data());
        EXPECT_EQ(sent(), "XTHREAD DBINIT\r\nXTHREAD THREAD\r\n");
        EXPECT_EQ(all_threads(), "<a@x> <b@x> <c@x>\n<whole@y>\n") << big;
        EXPECT_TRUE(rec_of(N(3))->flags & af_missing);
        EXPECT_TRUE(rec_of(N(4))->flags & af_has_re);
        EXPECT_FALSE(rec_of(N(1))->flags & af_has_re);
        EXPECT_TRUE(rec_of(N(1))->flags & af_from_short);
        EXPECT_EQ(*rec_of(N(1))->from, "Ann");
        EXPECT_EQ(rec_of(N(1))->xrefs, &nullstr);
        EXPECT_EQ(rec_of(N(2))->xrefs, nullptr); // has an Xref line
        EXPECT_TRUE(rec_of(N(5))->subject->flags & sjf_short_text);
        EXPECT_EQ(find_article("<b@x>"), N(2));
        EXPECT_EQ(cache_state().last_cached, 5);
        EXPECT_TRUE(cache_state().cached_all_in_range);
    }
}

TEST_F(ThreadTest, DatabaseRefused) {
    testing::internal::CaptureStdout();
    reply(dbinit(false, 3));
    EXPECT_FALSE(mt_init());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nLoomer database is the wrong version -- ignoring it.\n");
    reply(std::string("281 5\r\n\3\2\1\0\1\r\n.\r\n", 17));
    EXPECT_FALSE(mt_init()); // short
    reply("500 what?\r\n");
    EXPECT_FALSE(mt_init());
    // a bad index: the group is built again without the database
    reply(dbinit(false));
    ASSERT_TRUE(mt_init());
    reply(database(false, 9));
    EXPECT_FALSE(mt_data());
    EXPECT_EQ(cache_state().subject_count, 0);
    EXPECT_EQ(find_article("<a@x>"), 0);
    EXPECT_EQ(cache_state().cached_ng, "g");
    // links that do not make trees (here a root chain back to the first
    // root) would make walks endless: damaged as well
    reply(database(false, 3, -3));
    EXPECT_FALSE(mt_data());
    EXPECT_EQ(cache_state().subject_count, 0);
    // one article number given to two records: its subject list would loop
    reply(database(false, 3, 0, 1));
    EXPECT_FALSE(mt_data());
    EXPECT_EQ(cache_state().subject_count, 0);
    // a short reply leaves the group to the other sources
    reply("281 10\r\n0123456789\r\n.\r\n");
    EXPECT_TRUE(mt_data());
    EXPECT_EQ(cache_state().subject_count, 0);
}

TEST_F(ThreadTest, OwnPostingsSelected) {
    interp_state().loginName = "kim";
    interp_state().phostname = "host.example";
    struct {
        const char* from;
        bool selected;
    } cases[] = {
        {"Kim <kim@mail.host.example>", true}, // host contains the local name
        {"Kim <kim@MAIL.HOST.EXAMPLE>", true}, // case-insensitive
        {"kim%host.example@relay", true},      // "%" splits first
        {"kim@host.example (Kim)", true},       {"host.example!kim", true}, // bang path: user last
        {"Kim <kimberly@host.example>", false},                             // another user
        {"Kim <kim@elsewhere.example>", false},
    };
    art_num n = 1;
    for (auto& c : cases) {
        switches().auto_select_postings = '.';
        std::string sid = "<o" + std::to_string(n) + "@x>";
        article_rec& a = *rec_of(N(n));
        a.from = shared_rec_str(c.from);
        a.msgid = rec_str(sid);
        set_subj_line(N(n), sid.c_str(), static_cast<int>(sid.size()));
        threading_state().references.clear();
        if (valid_article(N(n))) thread_article(N(n));
        check_poster(N(n));
        EXPECT_EQ((a.flags & af_sel) != 0, c.selected) << c.from;
        n++;
    }
    switches().auto_select_postings = 0;
}

TEST_F(ThreadTest, CachingAnnounced) {
    open_group(10, " 1-9");
    top_state().ThreadedGroup = false;
    // one unread article of an untouched group, fetched by its header
    reply("221 10 <t@x> head\r\nSubject: last\r\nMessage-ID: <t@x>\r\n\r\n.\r\n");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(cache_range(read_marks_state().firstart, active_state().lastart));
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("\nCaching 1 article.", 0), 0u);
    EXPECT_EQ(sent(), "HEAD 10\r\n");
    EXPECT_TRUE(rec_of(N(10))->flags & af_cached);
    EXPECT_EQ(cache_state().last_cached, 10);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(
        cache_range(read_marks_state().firstart, active_state().lastart)); // nothing left to fetch
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ThreadTest, BackgroundSubjectsResume) {
    open_group(10, "");
    top_state().ThreadedGroup = false;
    cache_state().subj_to_get = 1;
    pushchar('x'); // a key waits: nothing is fetched, the place is kept
    EXPECT_FALSE(cache_subjects());
    EXPECT_EQ(cache_state().subj_to_get, 1);
    EXPECT_EQ(sent(), "");
    settle_down();
    reply("221 ok\r\n1 one\r\n2 two\r\n3 three\r\n4 four\r\n5 five\r\n.\r\n"
          "221 ok\r\n6 six\r\n7 seven\r\n8 eight\r\n9 nine\r\n10 ten\r\n.\r\n");
    EXPECT_TRUE(cache_subjects());
    EXPECT_EQ(sent(), "XHDR subject 1-5\r\nXHDR subject 6-10\r\n");
    EXPECT_EQ(cache_state().subj_to_get, 11);
    EXPECT_EQ(rec_of(N(7))->subject->text, "Re: seven");
}

// One run through a KILL file, each line kind through its handler: what
// the run returns and which articles it left read.
TEST_F(ThreadTest, KillFileLineKinds) {
    struct Case {
        const char* text;
        bool entering;
        int result;
        const char* read; // the read articles among 1-6
        bool exit_lines;  // exitcmds afterwards
    } cases[] = {
        {"*j\n", true, 0, "123456", false},
        {"THRU 3\n*j\n", true, 0, "456", false}, // only after the mark
        {"THRU 3\n", true, 0, "", false},
        {"X*j\n", true, 0, "", true},             // an exit line waits for the way out
        {"X*j\n*j\n", false, 0, "123456", false}, // leaving: the exit lines alone
        {"*j\n", false, 0, "", false},
        {"/junk/:j\n", true, 0, "25", false},         // a subject search and its command
        {"# a comment\n?what\n", true, 0, "", false}, // anything else is passed over
        // a search whose commands fail ends the run: the lines after it wait
        {"/junk/:~\n*j\n", true, -1, "", false},
        {"<r@x> TJ\n", true, 0, "", false}, // kept for an article not yet here
    };
    std::string path = home + "/KILL";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        open_group(6, "");
        const char* subjects[] = {"one", "junk", "three", "four", "Re: junk", "six"};
        for (art_num n = 1; n <= 6; n++) {
            std::string msgid = "<" + std::to_string(n) + "@x>";
            add(n, msgid.c_str(), subjects[n - 1], "", static_cast<int32_t>(100 + n));
        }
        read_marks_state().firstart = active_state().absfirst;
        kill_file_state().killfirst = 0;
        kill_file_state().exitcmds = false;
        std::ofstream(path) << c.text;
        FILE* f = fopen(path.c_str(), "r");
        ASSERT_TRUE(f);
        EXPECT_EQ(do_kfile(command_line(), f, c.entering), c.result);
        fclose(f);
        std::string read;
        for (art_num n = 1; n <= 6; n++)
            if (flags_of(n) & af_read) read += static_cast<char>('0' + n);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(kill_file_state().exitcmds, c.exit_lines);
    }
    // the last case's action waits on the placeholder of its article
    article_rec* r = rec_of(get_article("<r@x>"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->auto_flags, auto_kill_thread);
}
