// New-message pop-ups per sender (exact names, their bounds, Chat and Close)
// and the invitation box's text and answers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <string>

#include "toolkit_env.h"
#include "zPelMsgQuery.h"

namespace {
// Only srcNick varies between the senders built here. It is what the list tells pop-ups apart by,
// while msgStr is what the pop-up stores and shows.
zPelMessage privmsg(const char* nick, const char* text) {
    zPelMessage m;
    m.rspCode = 31;
    m.srcNick = nick;
    m.dstStr = "me";
    m.msgStr = text;
    return m;
}

// The list's lookup and creation as the main window does them.
zPelMsgQuery* route(zPelMsgQueryList& list, const zPelMessage& m) {
    // The lookup comes before the full() check, so a sender who already has a pop-up is never
    // refused. A null result means an unknown sender met a full list.
    zPelMsgQuery* q = list.find(&m);
    if (!q) {
        if (list.full()) return nullptr;
        q = new zPelMsgQuery(nullptr);
        list.append(q);
    }
    // New and found pop-ups take the message through the same call, so a second message adds to
    // the window instead of replacing the first.
    q->setupQuery(&m);
    return q;
}
} // namespace

TEST(MsgQuery, OnePopupPerSenderExactly) {
    testApp();
    zPelMsgQueryList list;
    // "joe" and "Joe" differ only in case and must get separate pop-ups, hence a count of 2 after
    // three messages.
    zPelMessage a = privmsg("joe", "hi\r\n"), b = privmsg("joe", "there"), c = privmsg("Joe", "x");
    zPelMsgQuery* q = route(list, a);
    EXPECT_EQ(route(list, b), q);
    EXPECT_NE(route(list, c), q);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(q->windowTitle().toStdString(), "New Message From: joe");
    ASSERT_EQ(q->messages().count(), 2);
    EXPECT_EQ(q->messages().at(0).msgStr.toStdString(), "hi\r\n");
    EXPECT_TRUE(q->textFrame()->multiLineWin()->newest()->startsWith("<joe> there"));

    int result = -1;
    QObject::connect(q, &zPelMsgQuery::done, [&](zPelMsgQuery* d) { result = d->result(); });
    q->buttonPressed(1);
    EXPECT_EQ(result, 1);
    QPointer<zPelMsgQuery> gone(q);
    // The count falls at once, without an event loop. Nothing else delivers deferred deletions
    // here, so the test sends them itself before checking that the widget is gone.
    list.remove(q);
    EXPECT_EQ(list.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST(MsgQuery, Bounds) {
    testApp();
    zPelMsgQueryList list;
    for (int i = 0; i < zPelMsgQueryList::maxOpen; ++i)
        ASSERT_NE(route(list, privmsg(("n" + std::to_string(i)).c_str(), "x")), nullptr);
    EXPECT_EQ(route(list, privmsg("late", "x")), nullptr);
    // A known sender still reaches its pop-up when the list is full.
    zPelMsgQuery* q = route(list, privmsg("n0", "again"));
    ASSERT_NE(q, nullptr);
    // The pop-up already holds "x" and "again", so 400 more make 402 messages. The oldest 102 are
    // dropped, leaving "100" at index 0 and "399" at index 299.
    for (int i = 0; i < 400; ++i) {
        zPelMessage m = privmsg("n0", std::to_string(i).c_str());
        q->setupQuery(&m);
    }
    ASSERT_EQ(q->messages().count(), zPelMessageList::maxRecords);
    EXPECT_EQ(q->messages().at(0).msgStr.toStdString(), "100");
    EXPECT_EQ(q->messages().at(299).msgStr.toStdString(), "399");
}

TEST(InviteBox, TextAndAnswers) {
    testApp();
    zPelMessage m;
    m.srcNick = "bob";
    m.msgStr = "#x";
    // Id 1 answers with the channel, id 2 with the inviter's nick, and id 0 emits nothing, so got
    // stays "none". Each pass needs a new box because any answer ends in the box's deletion.
    for (int id : {1, 2, 0}) {
        std::string got = "none";
        QPointer<zPelInviteBox> box =
            new zPelInviteBox(nullptr, nullptr, "Invite", nullptr, nullptr, &m);
        QObject::connect(box, &zPelInviteBox::acknowledged,
                         [&](const QString& n) { got = n.toStdString(); });
        EXPECT_EQ(box->windowTitle().toStdString(), "Invitation");
        EXPECT_EQ(box->label()->text().toStdString(), "bob cordially invites you to channel #x");
        box->buttonClicked(id);
        EXPECT_EQ(got, id == 1 ? "#x" : id == 2 ? "bob" : "none");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull());
    }
}
