// The thread selector's command keys, each run by its handler on a fresh
// listing of a small group: what the key asks of the selector's loop and
// the state it leaves.
#include "bits.h"
#include "rtsel.h"
#include "term.h"
#include "threadfix.h"

#include <cstdio>
#include <string>

using namespace vonk;
using vonktest::ThreadTest;

namespace {

class SelectorKeys : public ThreadTest {
  protected:
    void SetUp() override {
        ThreadTest::SetUp();
        LINES = 24;
        COLS = 80;
        open_group(3, "");
        add(1, "<a@x>", "alpha", "", 100);
        add(2, "<a1@x>", "Re: alpha", "<a@x>", 110);
        add(3, "<b@x>", "beta", "", 120);
        firstart = absfirst;
        mode = 't';
        sel_rereading = sel_exclusive = empty_ok = false;
        sel_mask = 1;
        selected_only = true;
        display_mode = 0;
        dmcount = 0;
        sel_ret = '+';
        reset_pages();
        count_subjects(1);
        init_pages(true);
        sel_item_index = 0;
        display_page();
    }
    // what the keys below change, in one line
    static std::string state() {
        char s[128];
        snprintf(s, sizeof s, "ret=%c mode=%d show=%zu excl=%d dir=%d sel=%ld reread=%d",
                 sel_ret == '\n' ? 'N' : sel_ret, sel_mode, display_mode, sel_exclusive ? 1 : 0,
                 sel_direction, selected_count, sel_rereading ? 1 : 0);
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
        ThreadedGroup = c.threaded;
        EXPECT_EQ(sel_command(c.key), c.result);
        EXPECT_EQ(state(), c.after ? c.after : fresh);
    }
}

} // namespace
