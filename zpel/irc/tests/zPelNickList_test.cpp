// Member lists: splitting NAMES text, matching by name and address, the
// combo's list box kept in step, choosing a member, and the member box.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "test_widgets.h"
#include "toolkit_env.h"
#include "wait_scale.h"
#include "zPelChanNickBox.h"
#include "zPelNickCombo.h"

namespace {
std::string items(const xEditList& l) {
    return editListItems(l);
}
} // namespace

TEST(NickList, MergeKeepsArrivalAndSkipsKnownNames) {
    zPelNickList l;
    l.merge("@op alice bob", ' ');
    // Names are compared without case or the '@' mark, so "ALICE" and "@bob" count as known and
    // only carol is added. The comma merge then skips empty fields and drops the tab before eve,
    // giving six members.
    l.merge("ALICE carol @bob", ' ');
    l.merge(",,dave,,\teve", ',');
    EXPECT_EQ(l.count(), 6);
    EXPECT_STREQ(l.nicks(' ', false), "op alice bob carol dave eve");
    EXPECT_STREQ(l.nicks(',', true), "@op,alice,bob,carol,dave,eve");
    // Six members without addresses still give six fields, which leaves just the five separators.
    EXPECT_STREQ(l.addresses(','), ",,,,,");

    zPelNickList copy;
    copy.merge("bob", ' ');
    // The merge starts at the entry passed in, here the first, and follows the chain from there.
    // Since bob is already in the copy he keeps his first place, and the others follow in their
    // own order.
    copy.merge(l.next(nullptr));
    // Copies lose the operator mark.
    EXPECT_STREQ(copy.nicks(' ', true), "bob op alice carol dave eve");

    // The name matches "op" despite its mark, its case and the text after the blank. Removing a
    // name that is not a member changes nothing.
    l.remove("@OP rest", true, ' ');
    l.remove("nobody", true, ' ');
    EXPECT_STREQ(l.nicks(' ', true), "alice bob carol dave eve");
    // These two calls remove by entry, not by text. With op gone, next(nullptr) gives alice as the
    // first entry, so bob, dave and eve remain.
    l.remove(l.find("carol", true), true);
    l.remove(l.next(nullptr), true);
    EXPECT_STREQ(l.nicks(' ', true), "bob dave eve");
}

// The name index over many removals in scattered order (the index moves
// entries into the holes removals leave and shrinks as the channel
// empties): every member left is found by any spelling of its name, none
// that left is.
TEST(NickList, IndexFollowsScatteredRemovals) {
    const int n = 3000;
    zPelNickList l;
    QByteArray names;
    for (int i = 0; i < n; ++i)
        names += (i % 5 ? "m" : "@M") + QByteArray::number(i) + ' ';
    l.merge(names.constData(), ' ');
    ASSERT_EQ(l.count(), n);
    std::vector<bool> present(n, true);
    for (int round = 0; round < 3; ++round) {
        for (int i = round; i < n; i += 3) {
            const int k = i * 1543 % n;
            if (!present[k]) continue;
            l.remove(("M" + QByteArray::number(k)).constData(), true, ' ');
            present[k] = false;
            if (k % 97) continue;
            for (int j = 0; j < n; ++j)
                ASSERT_EQ(l.is(("@m" + QByteArray::number(j)).constData(), true), bool(present[j]))
                    << "round " << round << " after " << k << ": m" << j;
        }
    }
    EXPECT_EQ(l.count(), 0);
    l.merge("again AGAIN", ' ');
    EXPECT_STREQ(l.nicks(' ', true), "again");
}

TEST(NickList, Matching) {
    zPelNickListEntry op("@Nick trailing");
    zPelNickListEntry plain("nick");
    EXPECT_STREQ(op.getNick(true), "@Nick");
    EXPECT_STREQ(op.getNick(false), "Nick");
    // By name, a leading '@' is ignored on either side and comparison stops at a blank, but '+'
    // counts as part of the name and a prefix such as "nic" is no match. By address, empty text
    // matches an entry that has no address.
    const struct {
        const zPelNickListEntry& e;
        const char* text;
        bool byName, want;
    } cases[] = {
        {op, "@Nick", true, true},    {op, "nick", true, true},    {op, "NICK x", true, true},
        {plain, "@nick", true, true}, {plain, "nic", true, false}, {plain, "+nick", true, false},
        {op, "", false, true},        {op, "x", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.e.is(c.text, c.byName), c.want) << c.text;
    zPelNickListEntry withAddr("n");
    // The address also ends at the blank and is compared without case. Once it is set, empty text
    // no longer matches.
    withAddr.setAddress("u@Host.example rest");
    EXPECT_TRUE(withAddr.is("U@HOST.EXAMPLE", false));
    EXPECT_FALSE(withAddr.is("", false));
    // A long nick is compared whole.
    zPelNickListEntry longNick("abcdefghijklmnopqrstuvwxyz");
    EXPECT_FALSE(longNick.is("abcdefghijklmnopqrs", true));
}

TEST(NickCombo, ListBoxFollowsMembers) {
    testApp();
    zPelNickCombo c(nullptr, nullptr, "combo");
    c.merge("@op alice bob", ' ');
    EXPECT_EQ(items(c), "[@op][alice][bob]");
    c.remove("op", true, ' ');
    EXPECT_EQ(items(c), "[alice][bob]");
    // The combo is an edit list and a member list at once, so calls are qualified to pick one
    // side. Each removal has to reach both, or the box would show a name that is no longer a
    // member.
    EXPECT_FALSE(c.zPelNickList::is("op", true));
    c.remove(c.find("bob", true), true);
    EXPECT_EQ(items(c), "[alice]");

    // selected() gives a member only, so it is null with nothing chosen and also for typed text
    // such as "zed", which text() still returns.
    EXPECT_EQ(c.selected(), nullptr);
    c.setText("zed");
    EXPECT_EQ(c.selected(), nullptr);
    EXPECT_STREQ(c.text(), "zed");

    c.merge("@nick", ' ');
    std::string emitted;
    QObject::connect(&c, &zPelNickCombo::nickSelected,
                     [&](const char* t) { emitted += std::string("[") + t + "]"; });
    // A name that matches a member is replaced by the member's own spelling without the mark, so
    // "NICK" becomes "nick" in both the text and the signal. An unknown name is emitted as given.
    c.gotSelected("NICK");
    EXPECT_STREQ(c.text(), "nick");
    c.gotSelected("stranger");
    EXPECT_EQ(emitted, "[nick][stranger]");

    c.setText("");
    c.setCurrentItem(c.findItem("alice"));
    ASSERT_NE(c.selected(), nullptr);
    EXPECT_STREQ(c.text(), "alice");

    c.clearList();
    EXPECT_EQ(c.xEditList::count(), 0);
    EXPECT_EQ(c.zPelNickList::count(), 0);
}

TEST(ChanNickBox, NamesRepliesAndButtons) {
    testApp();
    zPelChanNickBox box(nullptr, nullptr, "#zarn");
    box.setNicks("@op alice bob");
    EXPECT_EQ(box.windowTitle().toStdString(), "#zarn - 3 Members");
    // The second reply drops alice and adds carol, so the title still says 3 though the members
    // differ. Those who stay keep their places and newcomers go last, which puts bob before carol
    // although the reply names carol first.
    box.setNicks("op carol bob");
    EXPECT_EQ(box.windowTitle().toStdString(), "#zarn - 3 Members");
    EXPECT_TRUE(box.is("carol"));
    EXPECT_FALSE(box.is("alice"));
    // A member keeps the form it arrived with.
    EXPECT_STREQ(box.combo()->nicks(' ', true), "@op bob carol");
    EXPECT_EQ(items(*box.combo()), "[@op][bob][carol]");

    std::string texts;
    for (auto* b : box.buttons()->buttons())
        texts += "[" + b->text().toStdString() + "]";
    EXPECT_EQ(texts, "[Who is][Chat][Invite][Kick][Clear][Ping][Close]");
    QSignalSpy spy(&box, &zPelChanNickBox::buttonPressed);
    box.buttons()->buttonClicked(4);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 4);

    box.purge();
    EXPECT_FALSE(box.is("bob"));
}

// After a big reply the box has given back what building its list took:
// a further trim finds next to nothing left to return to the system.
TEST(ChanNickBox, BigReplyLeavesNoFreedMemoryBehind) {
    testApp();
    QByteArray names;
    for (int i = 0; i < 10000; ++i)
        names += "member" + QByteArray::number(i) + ' ';
    zPelChanNickBox box(nullptr, nullptr, "#big");
    box.setNicks(std::exchange(names, QByteArray()));
    const auto resident = [] {
        long pages = 0, total = 0;
        std::FILE* f = std::fopen("/proc/self/statm", "r");
        if (f && std::fscanf(f, "%ld %ld", &total, &pages) != 2) pages = 0;
        if (f) std::fclose(f);
        return pages * (sysconf(_SC_PAGESIZE) / 1024);
    };
    const long kept = resident();
    malloc_trim(0);
    EXPECT_LT(kept - resident(), 200) << "KiB a further trim gave back";
}

// A channel of 10,000 takes its NAMES reply, a second reply that keeps half
// and brings as many new, and the list box stays in order throughout; each
// within a time that a walk of the list per name (seconds here) exceeds.
TEST(ChanNickBox, TenThousandNames) {
    testApp();
    const int n = 10000;
    QByteArray first, second;
    for (int i = 0; i < n; ++i) {
        // 7919 shares no factor with 10000, so the product's remainder gives each number from 0 to
        // 9999 once, in scattered order. The largest product, about 79 million, fits an int.
        first += (i % 7 ? "user" : "@user") + QByteArray::number(i * 7919 % n) + ' ';
        // These names run from user5000 to user14999: the upper half of the first reply stays,
        // user0 to user4999 go, and 5000 are new, so the total is 10000 again.
        second += "user" + QByteArray::number(n / 2 + i) + ' ';
    }
    zPelChanNickBox box(nullptr, nullptr, "#big");
    for (const QByteArray& names : {first, second}) {
        QElapsedTimer clock;
        clock.start();
        box.setNicks(names.constData());
        EXPECT_LT(clock.elapsed(), zarn_scaled(1500));
        EXPECT_EQ(box.windowTitle().toStdString(), "#big - 10000 Members");
    }
    EXPECT_TRUE(box.is("USER5000"));
    EXPECT_FALSE(box.is("user4999"));
    const xListBox* list = box.combo()->listBox();
    ASSERT_EQ(list->count(), n);
    // The strict comparison catches a name listed twice as well as one out of order.
    for (int i = 1; i < n; ++i)
        ASSERT_LT(list->text(i - 1), list->text(i)) << i;
}
