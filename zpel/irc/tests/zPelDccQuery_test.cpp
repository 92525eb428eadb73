// The DCC question: its text names the offer and where accepting connects;
// each button's answer reaches the receiver in the copied record, and the
// question goes away afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "toolkit_env.h"
#include "zPelDccQuery.h"

TEST(DccQuery, AnswersCarryTheOfferAndTheQuestionGoes) {
    testApp();
    for (const int id : {1, 2, 0}) {
        zPelMessage offer;
        offer.srcNick = "peer";
        offer.msgTyp = zPelMessage::DccChat;
        QPointer<zPelDccQuery> q =
            new zPelDccQuery(&xWidgetResInfo::root(), nullptr, nullptr, true);
        int answer = -1;
        QByteArray from;
        QObject::connect(q.data(), &zPelDccQuery::done, [&](zPelMessage* m) {
            answer = m->rspCode;
            from = m->srcNick;
        });
        q->setupQuery("Chat", &offer, "address 127.0.0.1 port 4000");
        EXPECT_EQ(q->windowTitle(), "DCC Request");
        EXPECT_EQ(q->label()->text(), "DCC Chat Request from: peer\n\nAccept?\n\nConnects to "
                                      "address 127.0.0.1 port 4000");
        EXPECT_TRUE(q->isVisible());
        q->buttons()->buttonClicked(id);
        EXPECT_EQ(answer, id);
        EXPECT_EQ(from, "peer");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(q.isNull());
    }
}
