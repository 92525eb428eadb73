// Scan contexts and the ordering of a level's entries.
#include "scan.h"
#include "scanfix.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace vonk;

namespace {

std::set<int> hidden;
bool not_hidden(int e) {
    return !hidden.count(e);
}
int descending(int a, int b) {
    return b - a;
}

std::vector<int> walk() {
    std::vector<int> order;
    for (int e = s_first(); e; e = s_next(e))
        order.push_back(e);
    return order;
}

class VonkScan : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_scan_contexts();
        hidden.clear();
        scan_state().s_mode_ops[S_HELP] = {not_hidden, nullptr};
        scan_state().s_mode_ops[S_ART] = {not_hidden, descending};
    }
};

TEST_F(VonkScan, OrderGrowsSortsAndWalks) {
    s_change_context(s_new_context(S_HELP));
    EXPECT_EQ(s_first(), 0);
    EXPECT_EQ(s_last(), 0);
    for (int e : {250, 3, 99, 100, 3, 1, 250})
        s_order_add(e);
    EXPECT_EQ(scan_state().s_cur.ent_sort_max, 4);    // duplicates are not added again
    EXPECT_EQ(scan_state().s_cur.ent_index_max, 300); // next multiple of 100 above 250
    EXPECT_EQ(walk(), (std::vector<int>{1, 3, 99, 100, 250}));
    EXPECT_EQ(s_last(), 250);
    EXPECT_EQ(s_prev(99), 3);
    EXPECT_EQ(s_prev(1), 0);
    EXPECT_EQ(s_next(250), 0);
    EXPECT_EQ(s_next(7), 0);    // not in the order
    EXPECT_EQ(s_next(5000), 0); // beyond the index
    hidden = {3, 99};
    EXPECT_EQ(s_next_elig(1), 100);
    EXPECT_EQ(s_prev_elig(100), 1);
    hidden = {1, 3, 99, 100, 250};
    EXPECT_EQ(s_next_elig(0), 0);
    // an add after a walk sorts again before the next one
    s_order_add(2);
    EXPECT_EQ(walk(), (std::vector<int>{1, 2, 3, 99, 100, 250}));
    // many entries: every index slot follows its entry after the sort
    for (int e = 1000; e > 300; e--)
        s_order_add(e);
    s_sort();
    for (int i = 0; i <= scan_state().s_cur.ent_sort_max; i++)
        ASSERT_EQ(scan_state().s_cur.ent_index[static_cast<size_t>(
                      scan_state().s_cur.ent_sort[static_cast<size_t>(i)])],
                  i);
}

TEST_F(VonkScan, ArticleModeUsesItsComparison) {
    s_change_context(s_new_context(S_ART));
    for (int e : {5, 9, 1})
        s_order_add(e);
    EXPECT_EQ(walk(), (std::vector<int>{9, 5, 1}));
}

TEST_F(VonkScan, ContextsKeepTheirStateAndSlotsAreReused) {
    int a = s_new_context(S_HELP);
    s_change_context(a);
    s_order_add(4);
    scan_state().s_cur.top_ent = 4;
    s_save_context();
    int b = s_new_context(S_HELP);
    EXPECT_NE(a, b);
    s_change_context(b);
    EXPECT_EQ(s_first(), 0);
    s_order_add(8);
    s_save_context();
    s_change_context(a);
    EXPECT_EQ(walk(), (std::vector<int>{4}));
    EXPECT_EQ(scan_state().s_cur.top_ent, 4);
    // deleting another level leaves the current one's order alone
    s_delete_context(b);
    EXPECT_EQ(walk(), (std::vector<int>{4}));
    int c = s_new_context(S_GROUP);
    EXPECT_EQ(c, b);
    s_change_context(c);
    EXPECT_EQ(scan_state().s_cur.type, S_GROUP);
    EXPECT_EQ(s_first(), 0);
    EXPECT_EQ(scan_state().s_cur.page_ents.size(), 256u);
    EXPECT_EQ(scan_state().s_cur.bot_ent, -1);
    EXPECT_TRUE(scan_state().s_cur.refill && scan_state().s_cur.ref_all);

    testing::internal::CaptureStdout();
    s_change_context(7);
    s_delete_context(-1);
    scan_state().s_cur.type = 9;
    EXPECT_FALSE(s_eligible(1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "s_change_context: bad context number 7!\n"
              "s_delete_context: illegal context number -1!\n"
              "s_eligible: current type is bad!\n");
}

} // namespace

namespace {

int two_for_three(int e) {
    return e == 3 ? 2 : 1;
}

std::vector<int> page() {
    std::vector<int> v;
    for (int i = 0; i <= scan_state().s_cur.bot_ent; i++)
        v.push_back(scan_state().s_cur.page_ents[static_cast<size_t>(i)].entnum);
    return v;
}

int fallbacks = 0;
bool unhide_all() {
    fallbacks++;
    bool had = !hidden.empty();
    hidden.clear();
    return had;
}

class VonkScanPage : public VonkScan {
  protected:
    void SetUp() override {
        VonkScan::SetUp();
        scan_state().s_mode_ops[S_HELP] = {not_hidden, nullptr, two_for_three, unhide_all};
        fallbacks = 0;
        scan_state().scr_height = 7; // a list area of five lines
        s_change_context(s_new_context(S_HELP));
        scan_state().s_cur.top_lines = scan_state().s_cur.bot_lines = 1;
        for (int e = 1; e <= 12; e++)
            s_order_add(e);
    }
};

TEST_F(VonkScanPage, FillsByLinesAndPages) {
    hidden = {2};
    ASSERT_EQ(s_fillpage(), 1);
    EXPECT_EQ(page(), (std::vector<int>{1, 3, 4, 5})); // 3 takes two lines
    EXPECT_EQ(scan_state().s_cur.page_ents[2].start_line, 3);
    EXPECT_STREQ(s_place_word(), "-TOP-");
    s_go_next_page();
    EXPECT_EQ(page(), (std::vector<int>{6, 7, 8, 9, 10}));
    EXPECT_STREQ(s_place_word(), "-MIDDLE-");
    s_go_next_page();
    EXPECT_EQ(page(), (std::vector<int>{11, 12}));
    EXPECT_STREQ(s_place_word(), "-BOTTOM-");
    s_go_next_page(); // nothing after: the page stays
    EXPECT_EQ(page(), (std::vector<int>{11, 12}));
    s_go_prev_page(); // the page ending at 10
    EXPECT_EQ(page(), (std::vector<int>{6, 7, 8, 9, 10}));
    s_go_prev_page(); // ends at 5 with room left: filled on from its top
    EXPECT_EQ(page(), (std::vector<int>{1, 3, 4, 5}));
    hidden.clear();
    EXPECT_TRUE(s_fillpage_backward(8));
    EXPECT_EQ(page(), (std::vector<int>{4, 5, 6, 7, 8}));
    s_go_prev_page(); // 1 to 3 end at 3 in four lines, then 4 fills the fifth
    EXPECT_EQ(page(), (std::vector<int>{1, 2, 3, 4}));
    hidden = {2};
    EXPECT_TRUE(s_fillpage_backward(5));
    EXPECT_EQ(page(), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(scan_state().s_cur.top_ent, 1);
}

TEST_F(VonkScanPage, RefillKeepsTheUnchangedHead) {
    ASSERT_EQ(s_fillpage(), 1);
    EXPECT_EQ(page(), (std::vector<int>{1, 2, 3, 4}));
    scan_state().s_cur.ptr_page_line = 3;
    hidden = {3};
    ASSERT_EQ(s_fillpage(), 1);
    EXPECT_EQ(page(), (std::vector<int>{1, 2, 4, 5, 6}));
    EXPECT_EQ(scan_state().s_cur.ref_status, 1); // entries from the last kept one are redrawn
    EXPECT_EQ(scan_state().s_cur.ref_desc, 1);
    // a top entry that went away: the page ends at it, or starts after it
    hidden = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    ASSERT_EQ(s_fillpage(), 1);
    EXPECT_EQ(page(), (std::vector<int>{12}));
    EXPECT_EQ(scan_state().s_cur.ptr_page_line, 0); // the pointer follows the short page
    EXPECT_STREQ(s_place_word(), "-ALL-");
}

TEST_F(VonkScanPage, NothingToShow) {
    hidden = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(s_fillpage(), 1); // the mode's fallback made everything eligible
    EXPECT_EQ(fallbacks, 1);
    hidden = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    scan_state().s_mode_ops[S_HELP].fill_failed = nullptr;
    scan_state().s_cur.top_ent = 0;
    EXPECT_EQ(s_fillpage(), -1);
    s_order_clean();
    scan_state().s_cur.top_ent = 0;
    EXPECT_EQ(s_fillpage(), 0);
}

} // namespace
