// Typed program numbers and stepping through the program list.
#include "channel.h"
#include "programKeys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Feeds key strings to programKeys one key at a time, then steps and switches a channelList. Both
// tests look at the state left behind as well as at the results: whether a number entry is still
// open, and which entry is current after a refused switch.
TEST(ProgramKeys, SequencesOfKeys) {
    struct {
        std::string keys;
        std::vector<int> picked; // what each key completes
        std::string consumed;    // y: taken, n: passed on to the window
        bool pending;
    } cases[] = {{"3", {3}, "y", false},
                 {"^12", {-1, -1, 12}, "yyy", false},
                 {"^07", {-1, -1, 7}, "yyy", false},
                 {"^1", {-1, -1}, "yy", true},
                 {"^a", {-1, -1}, "yn", true}, // the entry stays open
                 {"^a45", {-1, -1, -1, 45}, "ynyy", false},
                 {"^^12", {-1, -1, -1, 12}, "ynyy", false},
                 {"9^99", {9, -1, -1, 99}, "yyyy", false}};
    for (auto& c : cases) {
        // A new object for each row, so the entry that "^1" leaves open cannot swallow the first
        // key of the next row.
        programKeys k;
        std::vector<int> got;
        std::string consumed;
        for (char ch : c.keys) {
            bool taken = false;
            got.push_back(k.key(ch, taken));
            consumed += taken ? 'y' : 'n';
        }
        EXPECT_EQ(got, c.picked) << c.keys;
        EXPECT_EQ(consumed, c.consumed) << c.keys;
        EXPECT_EQ(k.pending(), c.pending) << c.keys;
    }
}

TEST(ProgramList, SteppingWrapsAndSwitchingChecksTheRange) {
    channelList l;
    // With no entries, stepping must leave current at -1.
    l.up();
    l.down();
    EXPECT_EQ(l.current, -1);
    EXPECT_FALSE(l.switchTo(0));
    for (int i = 0; i < 3; ++i)
        l.append(std::make_unique<channel>());
    ASSERT_TRUE(l.switchTo(0));
    // up() counts down and down() counts up: from 0 of three entries up() wraps to 2, and down()
    // returns to 0.
    l.up();
    EXPECT_EQ(l.current, 2);
    l.down();
    EXPECT_EQ(l.current, 0);
    l.down();
    EXPECT_EQ(l.current, 1);
    // The valid indexes are 0 to 2. A refused switch leaves current where it was.
    EXPECT_FALSE(l.switchTo(3));
    EXPECT_FALSE(l.switchTo(-1));
    EXPECT_EQ(l.current, 1);
    EXPECT_TRUE(l.switchTo(2));
    EXPECT_EQ(l.currentItem(), l.items[2].get());
}

} // namespace
