// People entries and lists: WHO-reply masks and nicks, the matching rules
// by nick and by address, one entry per mask, and the people-list file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "read_text.h"
#include "scratch_dir.h"
#include "zPelCommands.h"
#include "zPelPeopleList.h"

namespace {
zPelMessage who(const char* dst, const char* msg) {
    zPelMessage m;
    m.rspCode = 352;
    m.dstStr = dst;
    m.msgStr = msg;
    return m;
}

zPelMessage whoEnd(const char* raw) {
    zPelMessage m;
    m.rspCode = 315;
    m.rawMsg = raw;
    return m;
}

zPelMessage privmsg(const char* nick, const char* addr, int code = zPelCommands::PRIVMSG) {
    zPelMessage m;
    m.rspCode = code;
    m.srcNick = nick;
    m.srcAddr = addr;
    return m;
}

std::string nicks(const zPelPeopleList& l) {
    std::string out;
    for (int i = 0; i < l.count(); ++i)
        out += l.at(i)->nick().toStdString() + ",";
    return out;
}
} // namespace

TEST(PeopleEntry, WhoRepliesGiveNickAndMask) {
    struct Case {
        const char *dst, *msg, *nick, *mask;
    } cases[] = {
        {"#chan", "joe h12.pool3.x irc.x Joe H :0 Joe", "Joe", "joe@*.pool*.x"},
        {"joe", "h12.pool3.x irc.x Joe H :0 Joe", "Joe", "joe@*.pool*.x"},
        {"#c", "u  a1b22.c3.x  srv  nn", "nn", "u@*.c*.x"},
        {"#c", "u 10.1.2.3 srv nn", "nn", "u@10.1.2.3"},
        {"#c", "u localhost srv nn", "nn", "u@*"},
        {"#c", "", "", "@*"},
    };
    for (const Case& c : cases) {
        const zPelMessage m = who(c.dst, c.msg);
        zPelPeopleEntry e(m);
        EXPECT_EQ(e.nick(), c.nick) << c.msg;
        EXPECT_EQ(e.mask(), c.mask) << c.msg;
        EXPECT_EQ(e.flag(), 1);
        EXPECT_TRUE(e.message().isEmpty());
    }
}

TEST(PeopleEntry, MatchingByNickAndByAddress) {
    const zPelPeopleEntry byNick("MiXed", "", "", -1);
    EXPECT_TRUE(byNick.is(who("#c", "u h.x s mixed"), -1));
    EXPECT_TRUE(byNick.is(whoEnd(":srv 315 me mixed :End of WHO"), -1));
    EXPECT_TRUE(byNick.is(privmsg("MIXED", "a@b"), -1));
    EXPECT_TRUE(byNick.is(privmsg("mixed", "a@b", zPelCommands::NOTICE), -1));
    EXPECT_FALSE(byNick.is(privmsg("mixedx", "a@b"), -1));
    zPelMessage join = privmsg("mixed", "a@b", zPelCommands::JOIN);
    EXPECT_FALSE(byNick.is(join, -1));

    const zPelPeopleEntry byAddr("x", "joe@*.pool*.x", "", 1);
    EXPECT_TRUE(byAddr.is(who("#c", "JOE h7.pool12.x s n"), 1));
    EXPECT_FALSE(byAddr.is(who("#c", "ann h7.pool12.x s n"), 1));
    // End of WHO: the target occurs in the mask.
    EXPECT_TRUE(byAddr.is(whoEnd(":srv 315 me POOL :End"), 1));
    EXPECT_FALSE(byAddr.is(whoEnd(":srv 315 me other :End"), 1));
    // The flag chooses the rule; switched off still answers by address.
    EXPECT_TRUE(byAddr.is(privmsg("n", "joe@h7.pool.x"), 0));
}

TEST(PeopleEntry, DottedWildcardTest) {
    struct Case {
        const char *mask, *addr;
        bool match;
    } cases[] = {
        {"joe@*.pool.x", "joe@h7.pool.x", true},
        {"joe@*.pool.x", "joe@h7.pool.x.y", true}, // the mask ends first
        {"joe@*.pool.x", "JOE@H7.POOL.X", true},
        {"joe@*.pool.x", "ann@h7.pool.x", false},
        {"*@h.x", "joe@h.x", false}, // "*" absorbs up to the first dot
        {"*.j@h.x", "a.j@h.x", true},
        {"joe@*", "joe@h", true},
        {"joe@h*", "joe@h", true}, // address ends under a "*"
        {"joe@hx", "joe@h", false},
        {"", "joe@h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zPelPeopleEntry::dottedMatch(c.mask, c.addr), c.match) << c.mask << " " << c.addr;
}

TEST(PeopleEntry, CopiesStartThePollerStateAfresh) {
    zPelPeopleEntry e("n", "m", "hi", 1);
    e.setRealNick("n_");
    e.setState(3);
    const zPelPeopleEntry c(e);
    EXPECT_TRUE(c.realNick().isEmpty());
    EXPECT_EQ(c.state(), 0);
    EXPECT_EQ(c.message(), "hi");
    // Assigned to itself, an entry is not a copy: the poller's state stays.
    zPelPeopleEntry& same = e;
    e = same;
    EXPECT_EQ(e.realNick(), "n_");
    EXPECT_EQ(e.state(), 3);
}

TEST(PeopleList, SortedOneEntryPerMaskFindInOrder) {
    zPelPeopleList l;
    zPelPeopleEntry bob("bob", "b@*", "", 1);
    EXPECT_NE(l.add(bob), &bob); // always the list's own copy
    l.add(zPelPeopleEntry("Ann", "a@*", "", 1));
    l.add(zPelPeopleEntry("carl", "", "", -1));
    EXPECT_EQ(l.add(zPelPeopleEntry("dave", "", "", -1)), nullptr); // same (empty) mask
    EXPECT_EQ(l.add(zPelPeopleEntry("zed", "b@*", "", 1)), nullptr);
    l.add(zPelPeopleEntry("able", "x@y", "", 0));
    EXPECT_EQ(nicks(l), "able,Ann,bob,carl,");
    EXPECT_TRUE(l.is(privmsg("carl", "q@r")));
    EXPECT_EQ(l.find(privmsg("zz", "b@h"))->nick(), "bob");
    EXPECT_EQ(l.find(privmsg("zz", "x@y"))->flag(), 0); // the caller skips it
    EXPECT_EQ(l.find(privmsg("zz", "q@r")), nullptr);
}

TEST(PeopleList, FileRoundTripAndReading) {
    zarntest::ScratchDir dir("zpel-people");
    const std::string path = dir / ".zPel.notify";
    zPelPeopleList l;
    l.add(zPelPeopleEntry("bob", "b@*.x", "hello there", 1));
    l.add(zPelPeopleEntry("ann", "a@h", QByteArray(), -1));
    l.add(zPelPeopleEntry("cy", "c@h", "", 0));
    ASSERT_EQ(l.writeFile(path.c_str()), 0);
    EXPECT_EQ(readText(path), "ann:a@h:-:\nbob:b@*.x:+:hello there\ncy:c@h:.:\n");

    zPelPeopleList back;
    back.add(zPelPeopleEntry("old", "o@h", "", 1));
    back.add(zPelPeopleEntry("dup", "a@h", "", 1)); // kept; the file's "ann" is skipped
    ASSERT_EQ(back.readFile(path.c_str()), 0);
    EXPECT_EQ(nicks(back), "bob,cy,dup,old,");
    EXPECT_EQ(back.at(0)->message(), "hello there");
    EXPECT_EQ(back.at(1)->flag(), 0);

    // Flags, extra fields, a ":" in the message, lines without ":" and
    // carriage returns, and a long line read whole.
    const std::string longMsg(3000, 'm');
    std::ofstream(dir / "odd", std::ios::binary)
        << "a:m1:+:hi:there\nb:m2:x:\nc:m3:-\r\nwhole line\n\nd:m4:+:" << longMsg << "\ne:m5:-:";
    zPelPeopleList odd;
    ASSERT_EQ(odd.readFile((dir / "odd").c_str()), 0);
    ASSERT_EQ(odd.count(), 6); // the empty line shares "whole line"'s empty mask
    EXPECT_EQ(nicks(odd), "a,b,c,d,e,whole line,");
    EXPECT_EQ(odd.at(0)->message(), "hi");
    EXPECT_EQ(odd.at(1)->flag(), 0);
    EXPECT_EQ(odd.at(2)->flag(), 0); // "-\r" is not "-"
    EXPECT_EQ(odd.at(3)->message().size(), 3000);
    EXPECT_EQ(odd.at(4)->flag(), -1); // a last line without newline
}

TEST(PeopleList, FileFailures) {
    zarntest::ScratchDir dir("zpel-people");
    zPelPeopleList l;
    l.add(zPelPeopleEntry("a", "b", "", 1));
    EXPECT_EQ(l.readFile((dir / "missing").c_str()), -1);
    EXPECT_EQ(l.count(), 1);
    EXPECT_EQ(l.writeFile((dir / "no/such/dir").c_str()), -1);
    EXPECT_EQ(l.readFile(nullptr), -1);
}

// The same for the people lists: a damaged ignore or notify line leaves
// the next entry as written.
TEST(PeopleList, DamagedLineKeepsTheNextOne) {
    zarntest::ScratchDir dir("zpel-people");
    const std::string good = "pal:p@*.example:+:welcome back";
    const std::string damaged[] = {
        std::string("nul:n\0x@h:-:bad\n", 16),
        "cr:c@h:-:bye\r\n",
        "long:l@h:+:" + std::string(5000, 'm') + "\n",
        "",
    };
    for (const std::string& d : damaged) {
        std::ofstream(dir / "list", std::ios::binary) << d << good;
        zPelPeopleList l;
        ASSERT_EQ(l.readFile((dir / "list").c_str()), 0);
        const zPelPeopleEntry* pal = nullptr;
        for (int i = 0; i < l.count(); ++i)
            if (l.at(i)->nick() == "pal") pal = l.at(i);
        ASSERT_TRUE(pal) << d.size();
        EXPECT_EQ(pal->mask(), "p@*.example");
        EXPECT_EQ(pal->message(), "welcome back");
        EXPECT_EQ(pal->flag(), 1);
        EXPECT_EQ(l.count(), d.empty() ? 1 : 2) << d.size();
    }
}
