// The notify poller: its pace, targets, arrival with the greeting once,
// departure, address-matched entries and an error reply ending a turn.
#include <gtest/gtest.h>

#include "zPelNotifyPoller.h"

namespace {
zPelMessage who(const char* msg) {
    zPelMessage m;
    m.rspCode = 352;
    m.dstStr = "#c";
    m.msgStr = msg;
    return m;
}
zPelMessage reply(int code, const char* raw) {
    zPelMessage m;
    m.rspCode = code;
    m.rawMsg = raw;
    return m;
}
} // namespace

TEST(NotifyPoller, ArrivalGreetingOnceAndDeparture) {
    zPelPeopleList list;
    list.add(zPelPeopleEntry("Ann", "", "hi ann", -1));
    list.add(zPelPeopleEntry("bob", "b@*.pool.x", "", 1));
    list.add(zPelPeopleEntry("off", "o@h", "", 0));
    zPelNotifyPoller p(list);
    EXPECT_EQ(p.poll().delay, 2500); // starts a pass
    zPelNotifyPoller::Step s = p.poll();
    ASSERT_TRUE(s.request);
    EXPECT_EQ(s.target, "Ann");
    zPelNotifyPoller::Outcome o = p.reply(who("a h.x s ANN"));
    EXPECT_EQ(o.statusLine, ""
                            "ANN () Has Arrived!!\n");
    EXPECT_EQ(o.greetNick, "ANN");
    EXPECT_EQ(o.greeting, "hi ann");
    EXPECT_TRUE(o.listChanged);
    EXPECT_EQ(p.reply(reply(315, ":s 315 me ann :End")).delay, 2500);

    s = p.poll();
    EXPECT_EQ(s.target, "*.pool.x");
    // Nobody there: the end of WHO takes bob back to state 0.
    o = p.reply(reply(315, ":s 315 me *.POOL.X :End"));
    EXPECT_TRUE(o.listChanged);
    EXPECT_EQ(o.delay, 2500);
    EXPECT_EQ(list.at(1)->state(), 0);
    EXPECT_EQ(p.poll().delay, 5000); // "off" skipped, the pass ends

    // Second pass: Ann confirmed, no second greeting.
    ASSERT_TRUE(p.poll().request);
    o = p.reply(who("a h.x s ANN"));
    EXPECT_TRUE(o.statusLine.isEmpty());
    EXPECT_TRUE(o.greetNick.isEmpty());
    p.reply(reply(315, ":s 315 me ann :End"));
    // bob's turn ends with an error reply: polling goes on.
    ASSERT_TRUE(p.poll().request);
    EXPECT_EQ(p.reply(reply(402, ":s 402 me x :No such server")).delay, 2500);
    EXPECT_EQ(p.poll().delay, 5000);

    // Third pass: Ann is gone.
    ASSERT_TRUE(p.poll().request);
    o = p.reply(reply(315, ":s 315 me ANN :End"));
    EXPECT_EQ(o.statusLine, ""
                            "ANN () Has Left!!\n");
    EXPECT_EQ(list.at(0)->state(), 0);
}

TEST(NotifyPoller, EmptyListAndTargets) {
    zPelPeopleList list;
    zPelNotifyPoller p(list);
    EXPECT_EQ(p.poll().delay, 2500);
    EXPECT_EQ(p.poll().delay, 2500);
    EXPECT_EQ(zPelNotifyPoller::target(zPelPeopleEntry("n", "u@h.x", "", 1)), "h.x");
    EXPECT_EQ(zPelNotifyPoller::target(zPelPeopleEntry("n", "nomask", "", 1)), "");
    EXPECT_EQ(zPelNotifyPoller::target(zPelPeopleEntry("n", "u@h.x", "", -1)), "n");
    EXPECT_EQ(p.reply(reply(372, ":s 372 me :motd")).delay, -1); // not a poll reply
}
