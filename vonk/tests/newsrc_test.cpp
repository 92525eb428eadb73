// The .newsrc rows and read lists: counting, expiring, marking, the round
// trip through the article flags, rewriting, moving and bogus groups.
#include "bits.h"
#include "newsfix.h"
#include "rcln.h"
#include "ruv.h"
#include "term.h"

#include <algorithm>
#include <sys/stat.h>

using namespace vonk;
using vonktest::NewsTest;

namespace {

// Follows .newsrc rows from file text through memory and back to disk. A test queues an active
// list, loads the rows with newsrc, lets the code under test change read lists or row order, and
// then looks at the rows, their unread counts or the rewritten files. Unread counts depend on the
// highest article number in the active list, so that list is loaded before the rows. Rows are
// addressed by their position in the file, and rc_reset clears them where one test loads several
// files.
struct CountCase {
    const char* list;
    long unread;
    const char* after; // the read list afterwards
    // The highest article number after loading: a list reaching 150 raises it from 100 to 150.
    art_num ngmax;
};

TEST_F(NewsTest, CountingUnread) {
    // Unread is the highest number less the articles listed: 1-50 and 60 are 51 articles, leaving
    // 49 of 100. The range 1-0 is empty and counts as none.
    const CountCase cases[] = {
        {" 1-50,60", 49, " 1-50,60", 100},
        {" 1-250", 100, "", 100}, // reset: more than 100 above the highest
        {" 1-150", 0, " 1-150", 150},
        {" 1-0", 100, " 1-0", 100},
        {" 5,7-9", 96, " 5,7-9", 100},
        {"", 100, "", 100},
    };
    for (const CountCase& c : cases) {
        rc_reset();
        active("g 100 1 y\n");
        newsrc(std::string("g:") + c.list + "\n");
        EXPECT_EQ(newsrc_state().toread[0], c.unread) << c.list;
        EXPECT_STREQ(rc_list(0), c.after) << c.list;
        EXPECT_EQ(newsrc_state().ngmax[0], c.ngmax) << c.list;
    }
}

TEST_F(NewsTest, ExpiringAndMarkingOtherGroups) {
    // Articles below first count as read, so the result starts with 1-39 and joins what touches
    // it: 20-50 extends it to 1-50, 40 alone to 1-40, while 45 stays separate.
    struct {
        const char* list;
        art_num first;
        const char* want;
    } expire[] = {
        {" 1-10,20-50,60", 40, " 1-50,60"},
        {" 1-10,45", 40, " 1-39,45"},
        {" 5,40", 40, " 1-40"},
        {" 1-50", 40, " 1-50"},
        {"", 40, " 1-39"},
    };
    for (auto& c : expire)
        EXPECT_EQ(expired_list(c.list, c.first), c.want) << c.list;

    active("g 100 1 y\n");
    // Adding a number joins it to its neighbours (6 between 1-5 and 7-9 gives 1-9), and removing
    // one splits or shortens a range. Adding a listed number or removing an unlisted one changes
    // nothing.
    struct {
        char op;
        art_num n;
        const char* list;
        const char* want;
    } marks[] = {
        {'+', 6, " 1-5,7-9", " 1-9"}, {'+', 6, " 1-5", " 1-6"}, {'+', 3, " 5-9", " 3,5-9"},
        {'+', 7, " ", " 7"},          {'+', 4, " 1-5", " 1-5"}, {'+', 8, " 1-5,9", " 1-5,8-9"},
        {'-', 5, " 1-9", " 1-4,6-9"}, {'-', 1, " 1-9", " 2-9"}, {'-', 9, " 1-4,9", " 1-4"},
        {'-', 6, " 1-4,9", " 1-4,9"}, {'-', 2, " 1-3", " 1,3"}, {'-', 3, " 1,3,5", " 1,5"},
    };
    for (auto& c : marks) {
        rc_reset();
        newsrc(std::string("g:") + c.list + "\n");
        if (c.op == '+')
            addartnum(c.n, "g");
        else
            subartnum(c.n, "g");
        EXPECT_STREQ(rc_list(0), c.want) << c.op << c.n << " on" << c.list;
    }
}

TEST_F(NewsTest, FlagsRoundTrip) {
    active("g 7 1 y\n");
    newsrc("g: 1-3,5\n");
    top_state().ng = 0;
    active_state().absfirst = 1;
    active_state().lastart = 7;
    rc_to_bits();
    // Articles 4, 6 and 7 are unread, and the first of them becomes firstart.
    EXPECT_EQ(newsrc_state().toread[0], 3);
    EXPECT_EQ(read_marks_state().firstart, 4);
    for (art_num n = 1; n <= 7; n++)
        EXPECT_EQ((flags_of(n) & af_read) != 0, n <= 3 || n == 5) << n;
    bits_to_rc();
    EXPECT_STREQ(rc_list(0), " 1-3,5");
    onemore(1);
    onemore(2);
    onemore(3);
    bits_to_rc();
    // With 1 to 3 unread again, the list still opens with a range from 1, now the empty 1-0.
    EXPECT_STREQ(rc_list(0), " 1-0,5");
    // an Xref line marks the copies in every group named, skipping number 0
    rc_reset();
    active("g1 20 1 y\ng2 20 1 y\ng3 20 1 y\n");
    newsrc("g1: 1-5\ng2: 1-5\ng3: 1-5\n");
    // None of the groups on the Xref line is the current one.
    reader_state().ngname = "elsewhere";
    chase_xref_text(1, "host g1:10 g2:0 g3:7", true);
    EXPECT_STREQ(rc_list(0), " 1-5,10");
    EXPECT_STREQ(rc_list(1), " 1-5");
    EXPECT_STREQ(rc_list(2), " 1-5,7");
}

TEST_F(NewsTest, RewrittenByteForByte) {
    active("a.zero 30 1 y\nb.sep 100 1 y\nc.unsub 10 1 y\n");
    // The blank line gets no row, so b.sep is row 3 and there are five rows in all.
    const std::string text = "a.zero: 0-25\n"
                             "options -x\n"
                             "\tcontinued line\n"
                             "\n"
                             "b.sep 1-100\n"
                             "c.unsub! 1-3\n";
    newsrc(text);
    // The leading 0 is remembered in rcchar while the list in memory starts at 1, which lets the
    // rewrite print 0-25 again.
    EXPECT_EQ(newsrc_state().rcchar[0], '0');
    EXPECT_STREQ(rc_list(0), " 1-25");
    EXPECT_EQ(newsrc_state().toread[0], 5);
    EXPECT_EQ(newsrc_state().toread[1], TR_JUNK);
    EXPECT_EQ(newsrc_state().toread[3], 100); // no separator: subscribed, nothing read
    // An unusual mode, set before the rewrite, shows that the new file takes over the old one's
    // permissions.
    chmod((home + "/.newsrc").c_str(), 0640);
    write_rc();
    EXPECT_EQ(file(".newsrc"),
              "a.zero: 0-25\noptions -x\n\tcontinued line\nb.sep: \nc.unsub! 1-3\n");
    struct stat st;
    ASSERT_EQ(stat((home + "/.newsrc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(file(".oldnewsrc"), text); // the start-up link keeps the old file
    std::string soft = file(".ruvsoft");
    EXPECT_EQ(std::count(soft.begin(), soft.end(), '\n'), 5); // a line per row, verbatim ones too
    // the restore puts the start-up file back and keeps the changed one aside
    get_old_rc();
    EXPECT_EQ(file(".newsrc"), text);
    EXPECT_EQ(file(".newnewsrc").substr(0, 13), "a.zero: 0-25\n");
}

TEST_F(NewsTest, LongNamesAndGrowth) {
    std::string longname(200, 'x');
    std::string act = longname + " 5 1 y\n";
    std::string rc = longname + ": 1-2\n";
    for (int i = 0; i < 1600; i++) {
        act += "grp" + std::to_string(i) + " 3 1 y\n";
        rc += "grp" + std::to_string(i) + ": 1\n";
    }
    active(act);
    newsrc(rc);
    // The 1601 rows loaded here leave room to spare in the table.
    EXPECT_EQ(newsrc_state().maxrcline, 2000);
    EXPECT_EQ(newsrc_state().toread[0], 3);
    EXPECT_EQ(find_ng(longname.c_str()), 0);
    EXPECT_EQ(find_ng("grp1599"), 1600);
    write_rc();
    EXPECT_EQ(file(".newsrc"), rc);
    int before = newsrc_state().maxrcline;
    // Fills the table to its last free row, so that the next addition has to grow it, by 25 rows.
    // Using the row number in the name keeps the names distinct.
    while (newsrc_state().nextrcline < newsrc_state().maxrcline)
        add_newsgroup(("new" + std::to_string(newsrc_state().nextrcline)).c_str(), ':');
    add_newsgroup("one.more", ':');
    EXPECT_EQ(newsrc_state().maxrcline, before + 25);
}

TEST_F(NewsTest, MovingKeepsOrderAndLookups) {
    std::string act, rc;
    for (int i = 0; i < 10; i++) {
        act += "g" + std::to_string(i) + " 3 1 y\n";
        rc += "g" + std::to_string(i) + ": 1\n";
    }
    active(act);
    newsrc(rc);
    newsrc_state().current_ng = 5;
    // Moving row 3 to the top shifts g0 to g2 down by one and leaves g4 onwards in place. The
    // return value is the row the group ends up in.
    EXPECT_EQ(relocate_newsgroup(command_line(), 3, 0), 0);
    const char* order[] = {"g3", "g0", "g1", "g2", "g4", "g5", "g6", "g7", "g8", "g9"};
    for (int r = 0; r < 10; r++) {
        EXPECT_STREQ(rc_name(r), order[r]);
        // Lookups by name must follow the move, or a later mark would land in another group's row.
        EXPECT_EQ(find_ng(order[r]), r);
    }
    EXPECT_EQ(newsrc_state().current_ng, 5); // g5 stayed where it was
    // A target past the end is brought back to the last row, 9.
    EXPECT_EQ(relocate_newsgroup(command_line(), 0, 99), 9);
    EXPECT_STREQ(rc_name(9), "g3");
    EXPECT_EQ(find_ng("g3"), 9);
}

TEST_F(NewsTest, BogusGroups) {
    // 7 of 12 rows bogus, none at the end: the active list looks broken
    std::string act, rc;
    for (int i = 0; i < 12; i++) {
        bool bogus = i < 7;
        if (!bogus) act += "g" + std::to_string(i) + " 3 1 y\n";
        rc += "g" + std::to_string(i) + ": 1\n";
    }
    act += "last 3 1 y\n";
    rc += "last: 1\n";
    active(act);
    // Capturing starts before the load because the warning is printed while the rows are read.
    testing::internal::CaptureStdout();
    newsrc(rc);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("It looks like the active file is messed up."), std::string::npos);
    EXPECT_STREQ(rc_name(0), "g0");
    EXPECT_EQ(newsrc_state().rcchar[0], '!'); // a vanished group is no longer subscribed
}

TEST_F(NewsTest, EmptyNewsrcWithBackupStops) {
    std::ofstream(home + "/.oldnewsrc") << "g: 1\n";
    std::ofstream(home + "/.newsrc"); // NOLINT(bugprone-unused-raii): makes an empty file
    // The exit happens in a child process, but the files are shared, so the next check would see a
    // backup the child had overwritten.
    EXPECT_EXIT(newsrc(""), testing::ExitedWithCode(1), "");
    EXPECT_EQ(file(".oldnewsrc"), "g: 1\n");
}

TEST(VonkNames, SafeGroupNames) {
    for (const char* ok : {"comp.lang.c", "a", "alt.x-y_z+1"})
        EXPECT_TRUE(safe_ngname(ok)) << ok;
    // A name may not have an empty part before, between or after dots, nor contain a slash, tab or
    // newline.
    for (const char* bad : {"", ".", "..", "a..b", ".a", "a.", "a/b", "../x", "a\tb", "a\nb"})
        EXPECT_FALSE(safe_ngname(bad)) << bad;
}

} // namespace
