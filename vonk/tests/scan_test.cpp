// Scan contexts and the ordering of a level's entries.
#include "scan.h"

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
        s_contexts.clear();
        s_num_contexts = 0;
        s_cur_context = -1;
        s_cur = scan_context_rec{};
        s_order_changed = false;
        hidden.clear();
        s_mode_ops[S_HELP] = {not_hidden, nullptr};
        s_mode_ops[S_ART] = {not_hidden, descending};
    }
};

TEST_F(VonkScan, OrderGrowsSortsAndWalks) {
    s_change_context(s_new_context(S_HELP));
    EXPECT_EQ(s_first(), 0);
    EXPECT_EQ(s_last(), 0);
    for (int e : {250, 3, 99, 100, 3, 1, 250})
        s_order_add(e);
    EXPECT_EQ(s_cur.ent_sort_max, 4);    // duplicates are not added again
    EXPECT_EQ(s_cur.ent_index_max, 300); // next multiple of 100 above 250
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
    for (int i = 0; i <= s_cur.ent_sort_max; i++)
        ASSERT_EQ(s_cur.ent_index[static_cast<size_t>(s_cur.ent_sort[static_cast<size_t>(i)])], i);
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
    s_cur.top_ent = 4;
    s_save_context();
    int b = s_new_context(S_HELP);
    EXPECT_NE(a, b);
    s_change_context(b);
    EXPECT_EQ(s_first(), 0);
    s_order_add(8);
    s_save_context();
    s_change_context(a);
    EXPECT_EQ(walk(), (std::vector<int>{4}));
    EXPECT_EQ(s_cur.top_ent, 4);
    // deleting another level leaves the current one's order alone
    s_delete_context(b);
    EXPECT_EQ(walk(), (std::vector<int>{4}));
    int c = s_new_context(S_GROUP);
    EXPECT_EQ(c, b);
    s_change_context(c);
    EXPECT_EQ(s_cur.type, S_GROUP);
    EXPECT_EQ(s_first(), 0);
    EXPECT_EQ(s_cur.page_ents.size(), 256u);
    EXPECT_EQ(s_cur.bot_ent, -1);
    EXPECT_TRUE(s_cur.refill && s_cur.ref_all);

    testing::internal::CaptureStdout();
    s_change_context(7);
    s_delete_context(-1);
    s_cur.type = 9;
    EXPECT_FALSE(s_eligible(1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "s_change_context: bad context number 7!\n"
              "s_delete_context: illegal context number -1!\n"
              "s_eligible: current type is bad!\n");
}

} // namespace
