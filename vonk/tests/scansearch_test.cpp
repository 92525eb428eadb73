// The scan engine's search over entry descriptions and the author column
// of the virtual list.
#include "scan.h"
#include "scanfix.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace vonk;

namespace {

std::vector<std::string> descs;
std::set<int> hidden;

class VonkScanSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_scan_contexts();
        hidden.clear();
        descs = {"Alpha news", "beta: X marks", "gamma", "Delta news", "epsilon"};
        scan_mode_ops ops;
        ops.eligible = [](int e) { return !hidden.count(e); };
        ops.get_desc = [](int e, int, bool) { return descs[static_cast<size_t>(e - 1)]; };
        scan_state().s_mode_ops[S_HELP] = ops;
        s_change_context(s_new_context(S_HELP));
        for (int e = 1; e <= 5; e++)
            s_order_add(e);
    }
    void TearDown() override { scan_state().s_mode_ops[S_HELP] = scan_mode_ops{}; }
};

TEST_F(VonkScanSearch, MatchesInAnyCaseAndSkipsIneligibleEntries) {
    struct Case {
        const char* text;
        int from;
        bool forward;
        int found;
    } cases[] = {
        {"news", 0, true, 1},  // from nothing: the first entry counts
        {"news", 1, true, 4},  // after the pointed entry
        {"news", 4, false, 1}, // backward
        {"news", 0, false, 4}, // backward from nothing: the last counts
        {"x", 0, true, 2},     // one character, either case
        {"", 3, true, 4},      // empty: every entry matches
        {"zeta", 0, true, 0},
    };
    for (const Case& c : cases) {
        scan_state().search_text = c.text;
        int got = c.forward ? s_forward_search(c.from) : s_backward_search(c.from);
        EXPECT_EQ(got, c.found) << c.text << " from " << c.from;
    }
    hidden = {4};
    scan_state().search_text = "news";
    EXPECT_EQ(s_forward_search(1), 0);
    EXPECT_EQ(s_backward_search(5), 1);
}

TEST(VonkScanCompressFrom, EmptyAuthorIsNoNameAndWidthIsExact) {
    EXPECT_EQ(s_compress_from("", 16), "NO NAME         ");
    EXPECT_EQ(s_compress_from(nullptr, 16), "NO NAME         ");
    std::string s = s_compress_from("Joe\tUser <joe@example.org>", 8);
    EXPECT_EQ(s.size(), 8u);
    EXPECT_EQ(s.find('\t'), std::string::npos);
}

} // namespace
