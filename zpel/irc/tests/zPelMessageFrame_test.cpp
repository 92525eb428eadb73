// Conversation windows in-process: what a channel has and a private window
// lacks, renames, the member-box timers acting only while the box shows, the
// chain through closes and deletions, and the close sequence.
#include <gtest/gtest.h>

#include <QDateTime>

#include <QCoreApplication>
#include <QPointer>

#include <cstring>
#include <vector>

#include "toolkit_env.h"
#include "zPelMessageFrame.h"
#include "zPelMsgDispatch.h"
#include "zPelParser.h"
#include "zPelTestOwner.h"

namespace {
struct Wire {
    std::vector<QByteArray> lines;
    Wire() {
        zPelMsgDispatch::instance().setSender(
            [this](zPelMessage* m) { lines.push_back(zPelParser::formatLine(*m)); });
    }
    ~Wire() { zPelMsgDispatch::instance().setSender(nullptr); }
};

void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

TEST(MessageFrame, ChannelAndPrivateParts) {
    testApp();
    zPelMessageFrame chan(nullptr, nullptr, "#chan"), joe(nullptr, nullptr, "joe");
    EXPECT_TRUE(chan.nickBox());
    EXPECT_TRUE(chan.refreshTimer()->isActive());
    // The box follows the channel itself: refreshes are rare.
    EXPECT_EQ(chan.refreshTimer()->interval(), 300000);
    EXPECT_EQ(chan.purgeTimer()->interval(), 1800000);
    EXPECT_EQ(chan.buttonRow()->buttons().count(), 6);
    EXPECT_EQ(chan.windowTitle(), "#chan");
    EXPECT_FALSE(joe.nickBox());
    EXPECT_FALSE(joe.refreshTimer()->isActive());
    EXPECT_EQ(joe.buttonRow()->buttons().count(), 5);
    EXPECT_EQ(chan.inputLine()->maxLength(), 350);
    EXPECT_TRUE(chan.is("#CHAN"));
    EXPECT_FALSE(chan.is("#cha"));
    EXPECT_TRUE(chan.mircBox()->isChecked());
    EXPECT_FALSE(chan.ctcp2Box()->isChecked());
    EXPECT_FALSE(chan.beepBox()->isChecked());
}

namespace {
// The dispatcher's clock, moved by the test; the real one again after.
struct FakeClock {
    qint64 now = 1000000;
    FakeClock() {
        zPelMsgDispatch::instance().setClock([this] { return now; });
    }
    ~FakeClock() {
        zPelMsgDispatch::instance().setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
    }
};
} // namespace

TEST(MessageFrame, RenameAndTimers) {
    testApp();
    Wire wire;
    FakeClock clock;
    zPelMessageFrame f(nullptr, nullptr, "#a");
    f.nickTime();
    f.nickBox()->setNicks("@me joe");
    ASSERT_EQ(wire.lines.size(), 1u);
    EXPECT_EQ(wire.lines[0], "NAMES #a\n");
    zPelMessage end;
    end.rspCode = 366;
    zPelMsgDispatch::instance().proccessResponse(&end);
    clock.now += zPelMsgDispatch::backgroundGap;
    f.nickPurgeTime();
    EXPECT_EQ(f.nickBox()->combo()->zPelNickList::count(), 0);
    ASSERT_EQ(wire.lines.size(), 2u);
    zPelMsgDispatch::instance().proccessResponse(&end);

    // A hidden box stops both timers' work.
    clock.now += zPelMsgDispatch::backgroundGap;
    f.nickBox()->hide();
    f.nickTime();
    f.nickPurgeTime();
    EXPECT_EQ(wire.lines.size(), 2u);

    f.newName("bob");
    flushDeletes();
    EXPECT_FALSE(f.nickBox());
    EXPECT_EQ(f.windowTitle(), "bob");
    EXPECT_TRUE(f.is("BOB"));
    f.nickTime();
    f.nickPurgeTime();
    EXPECT_EQ(wire.lines.size(), 2u);
    f.newName("#b");
    ASSERT_TRUE(f.nickBox());
    EXPECT_EQ(f.nickBox()->windowTitle(), "#b - 0 Members");
    EXPECT_TRUE(f.refreshTimer()->isActive());
}

// Refreshes wait while the user types and go one at a time, so the
// user's lines never queue behind them on a server that paces clients.
TEST(MessageFrame, RefreshesGiveWayToTyping) {
    testApp();
    Wire wire;
    FakeClock clock;
    zPelMessageFrame a(nullptr, nullptr, "#a"), b(nullptr, nullptr, "#b");
    zPelMessage typed;
    typed.rspCode = zPelCommands::PRIVMSG;
    typed.dstStr = "#a";
    typed.msgStr = "hello";
    zPelMsgDispatch::instance().dispatchMsg(nullptr, nullptr, &typed);
    clock.now += 500;
    a.nickTime();
    EXPECT_EQ(wire.lines.size(), 1u) << "no refresh just after a typed line";
    EXPECT_EQ(a.refreshTimer()->interval(), int(zPelMsgDispatch::backgroundGap));
    clock.now += zPelMsgDispatch::backgroundGap;
    a.nickTime();
    b.nickTime();
    ASSERT_EQ(wire.lines.size(), 2u) << "one refresh at a time";
    EXPECT_EQ(wire.lines[1], "NAMES #a\n");
    EXPECT_EQ(a.refreshTimer()->interval(), 300000);
    EXPECT_EQ(b.refreshTimer()->interval(), int(zPelMsgDispatch::backgroundGap));
    zPelMessage end;
    end.rspCode = 366;
    zPelMsgDispatch::instance().proccessResponse(&end);
}

TEST(MessageFrame, ChainAndClose) {
    testApp();
    Wire wire;
    zPelTestOwner owner(nullptr);
    QPointer<zPelMessageFrame> a = owner.makeNewMsgFrame(nullptr, "#a");
    QPointer<zPelMessageFrame> b = owner.makeNewMsgFrame(nullptr, "joe");
    QPointer<zPelMessageFrame> c = owner.makeNewMsgFrame(nullptr, "#c");
    ASSERT_EQ(owner.windows(), 3);
    EXPECT_EQ(a->next(), b.data());
    EXPECT_EQ(c->prev(), b.data());

    // Closing the middle one joins its neighbours once it is gone.
    b->closeFrame();
    EXPECT_TRUE(wire.lines.empty());
    flushDeletes();
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(a->next(), c.data());
    EXPECT_EQ(c->prev(), a.data());

    // The head closing moves the owner's head on; a channel parts first.
    QPointer<zPelChanNickBox> box = a->nickBox();
    a->closeFrame();
    ASSERT_EQ(wire.lines.size(), 1u);
    EXPECT_EQ(wire.lines[0], "PART #a\n");
    EXPECT_EQ(owner.head(), c.data());
    flushDeletes();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(c->prev(), nullptr);
    EXPECT_EQ(owner.windows(), 1);

    // A second close arriving while the first still runs does nothing.
    int closings = 0;
    QObject::connect(c, &zPelMessageFrame::ircMsgFrameClosing, [&](zPelMessageFrame* f) {
        ++closings;
        f->closeFrame();
    });
    c->closeFrame();
    flushDeletes();
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(wire.lines.size(), 2u);
    EXPECT_TRUE(c.isNull());
}

// A NAMES reply in several lines is one member list: the box takes it at
// the 366 that ends it, and the next reply replaces it whole.
TEST(MessageFrame, NamesReplyInSeveralLines) {
    testApp();
    Wire wire;
    zPelMessageFrame f(nullptr, nullptr, "#h");
    f.nickBox()->show();
    zPelParser parser([&](zPelMessage* m) { f.procMessage(m); });
    auto feed = [&](const char* lines) { parser.rawData(lines, int(std::strlen(lines))); };
    feed(":s 353 me = #h :aa bb cc dd\r\n:s 353 me = #h :@ee ff\r\n");
    feed(":s 353 me = #other :zz\r\n");
    feed(":s 366 me #h :End of NAMES list\r\n");
    EXPECT_EQ(f.nickBox()->windowTitle(), "#h - 6 Members");
    EXPECT_STREQ(f.nickBox()->combo()->nicks(' ', true), "aa bb cc dd @ee ff");
    feed(":s 353 me = #h :bb\r\n:s 353 me = #h :gg\r\n:s 366 me #h :End\r\n");
    EXPECT_STREQ(f.nickBox()->combo()->nicks(' ', true), "bb gg");
}
