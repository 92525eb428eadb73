// The command keys of the thread selector, the pager and group scan, each
// run by its handler on a small group or list of groups: what the key asks of the loop that read it
// and the state it leaves.
#include "art.h"
#include "bits.h"
#include "ng.h"
#include "rtsel.h"
#include "scan.h"
#include "scanfix.h"
#include "scangroup.h"
#include "term.h"
#include "threadfix.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace vonk;
using vonktest::ThreadTest;

namespace {

// A group of three articles, the second answering the first, on a 24x80
// screen.
class ThreeArticles : public ThreadTest {
  protected:
    void SetUp() override {
        ThreadTest::SetUp();
        term_state().LINES = 24;
        term_state().COLS = 80;
        open_group(3, "");
        add(1, "<a@x>", "alpha", "", 100);
        add(2, "<a1@x>", "Re: alpha", "<a@x>", 110);
        add(3, "<b@x>", "beta", "", 120);
        read_marks_state().firstart = active_state().absfirst;
    }
};

class SelectorKeys : public ThreeArticles {
  protected:
    void SetUp() override {
        ThreeArticles::SetUp();
        reader_state().mode = 't';
        cache_state().sel_rereading = thread_state().sel_exclusive = false;
        thread_state().sel_mask = 1;
        reader_state().selected_only = true;
        reader_state().dmcount = 0;
        selector().sel_ret = '+';
        reset_pages();
        count_subjects(1);
        init_pages(true);
        selector().sel_item_index = 0;
        display_page();
    }
    // what the keys below change, in one line
    static std::string state() {
        char s[128];
        snprintf(s, sizeof s, "ret=%c mode=%d show=%zu excl=%d dir=%d sel=%ld reread=%d",
                 selector().sel_ret == '\n' ? 'N' : selector().sel_ret, thread_state().sel_mode,
                 selector().display_mode, thread_state().sel_exclusive ? 1 : 0,
                 selector().sel_direction, reader_state().selected_count,
                 cache_state().sel_rereading ? 1 : 0);
        return s;
    }
};

TEST_F(SelectorKeys, EachKeyAndWhatItAsks) {
    const std::string fresh = state();
    EXPECT_EQ(fresh, "ret=+ mode=0 show=0 excl=0 dir=1 sel=0 reread=0");
    struct Case {
        int key;
        bool threaded; // before: whether the group is threaded
        int result;
        const char* after; // null: as before
    } cases[] = {
        {'\f', true, sr_page, nullptr},
        {'\036', true, sr_prompt, nullptr},
        {'>', true, sr_next_key, nullptr}, // one page only: nowhere to go
        {'L', true, sr_page, "ret=+ mode=0 show=1 excl=0 dir=1 sel=0 reread=0"},
        {'E', true, sr_page, nullptr}, // nothing selected: the listing stays whole
        {'R', true, sr_page, "ret=+ mode=0 show=0 excl=0 dir=-1 sel=0 reread=0"},
        {'=', true, sr_page, "ret=+ mode=2 show=0 excl=0 dir=1 sel=0 reread=0"},
        {'Y', true, sr_status, nullptr},  // nothing marked to yank back
        {'T', false, sr_status, nullptr}, // not threaded
        {'w', true, sr_status, nullptr},  // unknown: "Type ? for help."
        // the keys that end the loop
        {'q', true, sr_leave, "ret=q mode=0 show=0 excl=0 dir=1 sel=0 reread=0"},
        {'\t', true, sr_leave, "ret=\t mode=0 show=0 excl=0 dir=1 sel=0 reread=0"},
        {'\033', true, sr_leave, nullptr},
        {';', true, sr_leave, "ret=; mode=0 show=0 excl=0 dir=1 sel=0 reread=0"},
        {'\r', true, sr_leave, "ret=N mode=0 show=0 excl=0 dir=1 sel=2 reread=0"},
        {'#', true, sr_leave, "ret=# mode=0 show=0 excl=0 dir=1 sel=2 reread=0"},
        {'D', true, sr_leave, "ret=D mode=0 show=0 excl=0 dir=1 sel=0 reread=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TearDown();
        SetUp();
        top_state().ThreadedGroup = c.threaded;
        EXPECT_EQ(sel_command(command_line(), c.key), c.result);
        EXPECT_EQ(state(), c.after ? c.after : fresh);
    }
}

// The pager at article 2 of the group, on its first page.
class PagerKeys : public ThreeArticles {
  protected:
    void SetUp() override {
        ThreeArticles::SetUp();
        reader_state().mode = 'p';
        reader_state().art = 2;
        thread_state().artp = N(2);
        pager_state().rotate = false;
        pager_state().do_hiding = false;
    }
    static std::string state() {
        char s[64];
        snprintf(s, sizeof s, "key=%c rot=%d hide=%d read=%d",
                 *command_line().text ? *command_line().text : '0', pager_state().rotate ? 1 : 0,
                 pager_state().do_hiding ? 1 : 0, (flags_of(2) & af_read) ? 1 : 0);
        return s;
    }
};

TEST_F(PagerKeys, EachKeyAndWhatItAsks) {
    struct Case {
        char key;
        int result;
        const char* after; // the key in buf, rotation, hiding, article 2 read
    } cases[] = {
        {'\n', pg_next_page, "key=\n rot=0 hide=0 read=0"},
        {'x', pg_next_page, "key=x rot=1 hide=0 read=0"}, // half a page, decrypted
        {'~', pg_prompt, "key=~ rot=0 hide=0 read=0"},    // unknown: "Type h for help."
        {'\351', pg_prompt, "key=\351 rot=0 hide=0 read=0"},
        // the keys that end the pager
        {'q', pg_quit, "key=q rot=0 hide=1 read=0"},
        {'n', pg_leave, "key=n rot=0 hide=1 read=1"},
        {'c', pg_leave, "key=c rot=0 hide=1 read=0"},  // an article-level key: left unread
        {'\0', pg_leave, "key=n rot=0 hide=1 read=1"}, // NUL stands for n
        {'\177', pg_leave, "key=n rot=0 hide=1 read=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.key)));
        TearDown();
        SetUp();
        command_line().text[0] = c.key;
        command_line().text[1] = '\177';
        EXPECT_EQ(page_switch(command_line()), c.result);
        EXPECT_EQ(state(), c.after);
    }
}

// Group scan on a level of every group: two subscribed, one not.
class GroupScanKeys : public vonktest::NewsTest {
  protected:
    void SetUp() override {
        NewsTest::SetUp();
        term_state().LINES = 24;
        term_state().COLS = 80;
        active("a.one 0000000005 0000000001 y\nb.two 0000000003 0000000001 y\n"
               "c.three 0000000002 0000000001 y\n");
        newsrc("a.one: 1-2\nb.two:\nc.three! 1\n");
        reset_scan_contexts();
        group_scan_state().sg_groups.clear();
        group_scan_state().sg_loop = true;
        group_scan_state().sg_fakecmd.clear();
        group_scan_state().sg_mode_allgroups = group_scan_state().sg_mode_unsub =
            group_scan_state().sg_mode_zero = group_scan_state().sg_use_desc = false;
        group_scan_state().sg_desc_unavail = false;
        sg_install();
        sg_build_groups();
        sg_use_restrict("*", "All");
        s_fillpage();
    }
    void TearDown() override {
        std::string file;
        while (sg_current_file(file))
            sg_old_context();
        NewsTest::TearDown();
    }
    static std::string state() {
        char s[96];
        snprintf(s, sizeof s, "loop=%d fake=%s zero=%d all=%d unsub=%d desc=%d",
                 group_scan_state().sg_loop ? 1 : 0, group_scan_state().sg_fakecmd.c_str(),
                 group_scan_state().sg_mode_zero ? 1 : 0,
                 group_scan_state().sg_mode_allgroups ? 1 : 0,
                 group_scan_state().sg_mode_unsub ? 1 : 0, group_scan_state().sg_use_desc ? 1 : 0);
        return s;
    }
};

TEST_F(GroupScanKeys, EachKeyAndWhatItAsks) {
    const std::string fresh = state();
    struct Case {
        char key;
        int result;
        const char* after; // null: as before
    } cases[] = {
        {'0', scan_stay, "loop=1 fake= zero=1 all=0 unsub=0 desc=0"},
        {'A', scan_stay, "loop=1 fake= zero=0 all=1 unsub=0 desc=0"},
        {'U', scan_stay, "loop=1 fake= zero=0 all=0 unsub=1 desc=0"},
        {'L', scan_stay, "loop=1 fake= zero=0 all=0 unsub=0 desc=1"},
        {'~', scan_stay, nullptr}, // unknown: a beep
        {'\0', scan_stay, nullptr},
        // the keys that end the loop: q on the top level, Q anywhere
        {'q', scan_pass, "loop=0 fake=q zero=0 all=0 unsub=0 desc=0"},
        {'Q', scan_quit, "loop=0 fake= zero=0 all=0 unsub=0 desc=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TearDown();
        SetUp();
        command_line().text[0] = c.key;
        command_line().text[1] = '\177';
        EXPECT_EQ(scan_state().s_mode_ops[S_GROUP].docmd(command_line()), c.result);
        EXPECT_EQ(state(), c.after ? c.after : fresh);
    }
}

// The keys every scan mode has, on the same list: the pointer's line and
// whether the whole screen is to be drawn again.
TEST_F(GroupScanKeys, CommonKeysAndWhatTheyAsk) {
    struct Case {
        char key;
        int vi; // s_mode_vi before: 2 vi keys on, 1 off
        int result;
        int line; // the pointer's page line after (two groups are listed)
        bool redraw;
    } cases[] = {
        {'n', 1, scan_stay, 1, false},
        {']', 1, scan_stay, 1, false},
        {'j', 2, scan_stay, 1, false},
        {'b', 1, scan_stay, 1, false},
        {'p', 1, scan_stay, 0, false}, // from the top it stays there
        {'\f', 1, scan_stay, 0, true},
        // not one of them: the mode's own table decides
        {'j', 1, scan_pass, 0, false},
        {'~', 1, scan_pass, 0, false},
        {'\0', 1, scan_pass, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TearDown();
        SetUp();
        scan_state().s_mode_vi = c.vi;
        scan_state().s_cur.ptr_page_line = 0;
        scan_state().s_cur.ref_all = false;
        command_line().text[0] = c.key;
        command_line().text[1] = '\177';
        EXPECT_EQ(s_docmd(command_line()), c.result);
        EXPECT_EQ(scan_state().s_cur.ptr_page_line, c.line);
        EXPECT_EQ(scan_state().s_cur.ref_all, c.redraw);
    }
}

// The mail check is made at most every fifth prompt; a shell escape or a
// stop sets the reader's count back, so that the next prompt looks again.
TEST_F(ThreeArticles, MailIsLookedForAgainAtThePromptAfterTimeHasPassed) {
    std::string mail = home + "/mail";
    setenv("MAILFILE", mail.c_str(), 1);
    setmail(true);
    EXPECT_EQ(group_loop().mailcall, "");
    std::ofstream(mail) << "From someone\n";
    setmail(false);
    EXPECT_EQ(group_loop().mailcall, "") << "checked again at the very next prompt";
    reader_state().mailcount = 0;
    setmail(false);
    EXPECT_EQ(group_loop().mailcall, "(Mail) ");
    unsetenv("MAILFILE");
}

} // namespace
