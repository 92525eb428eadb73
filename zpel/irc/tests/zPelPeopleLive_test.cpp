// The notify poller and the ignore list against a scripted server whose
// WHO answers the test gives: an arrival by nick with its greeting sent
// once, an address-matched entry polled by its host part, an error reply
// ending a turn, departures; ignore by nick, by address and switched off,
// and entries made by the nick actions from a WHO reply.
#include <gtest/gtest.h>

#include <QApplication>

#include <fstream>
#include <string>

#include "modal_answer.h"
#include "scripted_irc.h"
#include "xMessageBox.h"
#include "xMultiLineBuf.h"
#include "xResources.h"
#include "zPelBanDialog.h"
#include "zPelConnect.h"
#include "zPelIgnoreQuery.h"
#include "zPelMsgDispatch.h"
#include "zPelMsgQuery.h"
#include "zPelNickActionQuery.h"
#include "zPelNotifyQuery.h"
#include "zPelNotifyTable.h"
#include "zPelPeopleEdit.h"

namespace {
// The text area's rows, oldest first.
std::string allText(xMultiLineBuf* buf) {
    std::string out;
    const QByteArray* r = buf->newest();
    for (int i = buf->lineCount(); r && i > 0; --i, r = buf->prev(r, false))
        out = r->toStdString() + "\n" + out;
    return out;
}

int popups() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<zPelMsgQuery*>(w) && w->isVisible()) ++n;
    return n;
}
} // namespace

TEST(NotifyLive, ArrivalGreetingErrorAndDeparture) {
    testApp();
    ScriptedIrc irc;
    const xWidgetResInfo top(nullptr, "notifylive", "NotifyLive");
    std::ofstream(irc.dir / ".zPel.notify")
        << "ann:a@x:-:hello ann\nbob:b*@*.pool.x:+:\ncy:c@err.x:+:\n";
    testResources().put(&top, "notifydialog.path", irc.dir.path().c_str());
    ASSERT_TRUE(irc.start(R"(# pass 1: ann arrives and is greeted, bob arrives by address, cy errs
< WHO ann
> :srv 352 me #c ~a a.host srv ann H :0 Ann
> :srv 315 me ann :End of WHO list
< PRIVMSG ann :hello ann
< WHO \*\.pool\.x
> :srv 352 me * b h7.pool.x srv bobby H :0 Bob
> :srv 315 me *.pool.x :End of WHO list
< WHO err\.x
> :srv 402 me err.x :No such server
# pass 2: ann confirmed without a second greeting, bob has gone
< WHO ann
> :srv 352 me #c ~a a.host srv ann H :0 Ann
> :srv 315 me ann :End of WHO list
< WHO \*\.pool\.x
> :srv 315 me *.pool.x :End of WHO list
< WHO err\.x
> :srv 315 me err.x :End of WHO list
# pass 3: ann has gone
< WHO ann
> :srv 315 me ann :End of WHO list
)"));
    zPelMsgDispatch& d = zPelMsgDispatch::instance();
    d.setSocket(irc.socket.get());
    QObject::connect(irc.socket.get(), &zPelSocket::ircServerMessage,
                     [&d](zPelMessage* m) { d.proccessResponse(m); });

    zPelNotifyQuery n(&top);
    zPelNotifyTable folks(&top);
    ASSERT_EQ(n.list()->count(), 3);
    std::string lines;
    QObject::connect(&n, &zPelNotifyQuery::statusLine, [&lines](const char* t) { lines += t; });
    QObject::connect(&n, &zPelNotifyQuery::greeting,
                     [&d](zPelMessage* m) { d.dispatchMsg(nullptr, nullptr, m); });
    QObject::connect(&n, &zPelNotifyQuery::updateList, &folks, &zPelNotifyTable::update);
    int changed = 0;
    QObject::connect(&n, &zPelNotifyQuery::updateList, [&changed] { ++changed; });

    n.startPolling();
    EXPECT_EQ(n.timer()->interval(), 500);
    // Each turn: the poll timer fires (the test does it at once), the
    // request goes out, and the end of its reply starts the timer again.
    auto turn = [&](int pause) {
        n.stopPolling();
        n.pollList();
        EXPECT_TRUE(waitFor([&] { return n.timer()->isActive(); }, 10000));
        EXPECT_EQ(n.timer()->interval(), pause);
    };
    turn(2500);
    EXPECT_EQ(lines, ""
                     "ann (a@x) Has Arrived!!\n");
    turn(2500);
    EXPECT_EQ(folks.listBox()->count(), 2);
    EXPECT_EQ(folks.listBox()->text(1), "bobby (b*@*.pool.x)");
    turn(2500);
    EXPECT_EQ(changed, 2) << "an error reply changes nobody";
    turn(5000); // past the last entry: the pause between passes
    lines.clear();
    turn(2500);
    turn(2500);
    EXPECT_EQ(lines, ""
                     "bobby (b*@*.pool.x) Has Left!!\n");
    EXPECT_EQ(folks.listBox()->count(), 1);
    turn(2500);
    turn(5000);
    lines.clear();
    turn(2500);
    EXPECT_EQ(lines, ""
                     "ann (a@x) Has Left!!\n");
    EXPECT_EQ(folks.listBox()->count(), 0);
    n.stopPolling();
    d.setSocket(nullptr);
    EXPECT_EQ(irc.finish(), 0) << irc.log();
}

TEST(IgnoreLive, ByNickByAddressOffAndFromActions) {
    testApp();
    ScriptedIrc irc;
    const xWidgetResInfo top(nullptr, "ignorelive", "IgnoreLive");
    std::ofstream(irc.dir / ".zPel.ignore")
        << "Eve:e1@x:-:\nmal:mal@*.bad.x:+:\noff:o@*.off.x:.:\n";
    testResources().put(&top, "serverdialog.path", irc.dir.path().c_str());
    testResources().put(&top, "notifydialog.path", irc.dir.path().c_str());
    ASSERT_TRUE(irc.start(R"(> :eve!e@h.x PRIVMSG me :from eve
> :other!mal@h1.bad.x PRIVMSG me :from mal
> :off!o@h.off.x PRIVMSG me :from off
< WHO zed
> :srv 352 me #c zu h9.zed.x srv zed H :0 Zed
> :srv 315 me zed :End of WHO list
< WHOIS zed
> :srv 318 me zed :End of WHOIS list
> :zed!zu@h9.zed.x PRIVMSG me :from zed
< WHO ned
> :srv 352 me #c nu 10.1.2.3 srv ned H :0 Ned
> :srv 315 me ned :End of WHO list
< WHO ned
> :srv 352 me #c nu h2.ned.x srv ned H :0 Ned
> :srv 315 me ned :End of WHO list
< MODE #c \+b \*!nu@\*\.ned\.x
< KICK #c ned :go away
< WHOIS ned
> :srv 318 me ned :End of WHOIS list
> :srv 376 me :End of MOTD
< WHO 10\.1\.2\.3
> :srv 352 me #c nu 10.1.2.3 srv ned H :0 Ned
> :srv 315 me 10.1.2.3 :End of WHO list
close
)"));
    zPelConnect main(&top, nullptr, "zPel", 0, 80, 25, 300, {});
    zPelMsgDispatch::instance().setSocket(irc.socket.get());
    QObject::connect(irc.socket.get(), &zPelSocket::ircServerMessage, &main,
                     &zPelConnect::recvMessage);
    QObject::connect(irc.socket.get(), &xSocketTCP::socketClosed, &main,
                     &zPelConnect::socketClosed);
    xMultiLineBuf* text = main.textFrame()->multiLineWin();
    ASSERT_EQ(main.ignoreQuery()->list()->count(), 3);

    ASSERT_TRUE(waitFor([] { return popups() == 1; }, 10000));
    EXPECT_NE(allText(text).find("from eve"), std::string::npos) << "shown in the status text";
    EXPECT_NE(allText(text).find("from mal"), std::string::npos);
    EXPECT_EQ(allText(text).find("from off"), std::string::npos) << "a switched-off entry";

    // "Ignore" on zed: the WHO reply opens the editor; confirmed, zed's
    // next message is kept out.
    zPelNickActionQuery* actions = main.nickActionQuery();
    {
        ModalAnswer a([](QWidget* w) {
            auto* e = qobject_cast<zPelPeopleEdit*>(w);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->windowTitle(), "Ignore Entry Edit");
            EXPECT_EQ(e->maskLine()->edit()->rawText(), "zu@*.zed.x");
            e->gotButton(1);
        });
        actions->setNick("zed");
        actions->buttonPressed(15);
        ASSERT_TRUE(waitFor([&] { return main.ignoreQuery()->list()->count() == 4; }, 10000));
        EXPECT_TRUE(a.done);
    }
    // Once zed is listed (WHOIS tells the server so), zed's message comes.
    actions->buttonPressed(1);
    ASSERT_TRUE(
        waitFor([&] { return allText(text).find("from zed") != std::string::npos; }, 10000));
    EXPECT_EQ(popups(), 1);

    // "Notify" on ned: a numeric host stays whole.
    {
        ModalAnswer a([](QWidget* w) {
            auto* e = qobject_cast<zPelPeopleEdit*>(w);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->windowTitle(), "Notify Entry Edit");
            e->gotButton(1);
        });
        actions->setNick("ned");
        actions->buttonPressed(16);
        ASSERT_TRUE(waitFor([&] { return main.notifyQuery()->list()->count() == 1; }, 10000));
    }
    EXPECT_EQ(main.notifyQuery()->list()->at(0)->mask(), "nu@10.1.2.3");

    // "Ban" on #c: the WHO reply fills the ban dialog; "Kick" bans and kicks.
    QObject::connect(&main, &zPelConnect::msgOut, irc.socket.get(),
                     &zPelSocket::sendIrcServerMessage);
    {
        ModalAnswer a([](QWidget* w) {
            auto* b = qobject_cast<zPelBanDialog*>(w);
            ASSERT_TRUE(b);
            EXPECT_EQ(b->channel(), "#c");
            EXPECT_EQ(b->nick(), "ned");
            EXPECT_EQ(b->banMask(), "*!nu@*.ned.x");
            b->setMessage("go away");
            b->gotButton(2);
        });
        actions->setChannel("#c");
        actions->buttonPressed(13);
        ASSERT_TRUE(waitFor([&] { return a.done && !QApplication::activeModalWidget(); }, 10000));
    }
    EXPECT_NE(allText(text).find("[B]*** Banning from #c: ned"), std::string::npos);

    // Give Ops from a private window is refused and sends nothing; WHOIS
    // goes out.
    {
        std::string said;
        ModalAnswer a([&said](QWidget* w) {
            auto* box = qobject_cast<xMessageBox*>(w);
            ASSERT_TRUE(box);
            said = box->label()->text().toStdString();
            box->gotButton(1);
        });
        actions->setChannel("ned");
        actions->buttonPressed(3);
        EXPECT_EQ(said, "Channel not specified!!");
    }
    // The end of the MOTD starts polling the notify list (ned, by address:
    // the request names the host); the connection's end stops it.
    actions->buttonPressed(1);
    EXPECT_TRUE(waitFor(
        [&] { return allText(text).find("Connection Closed") != std::string::npos; }, 10000));
    EXPECT_NE(allText(text).find("ned (nu@10.1.2.3) Has Arrived!!"), std::string::npos);
    EXPECT_FALSE(main.notifyQuery()->timer()->isActive());
    EXPECT_EQ(irc.finish(), 0) << irc.log();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<zPelMsgQuery*>(w)) w->hide();
}
