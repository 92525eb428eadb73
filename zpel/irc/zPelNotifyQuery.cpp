// The notify window and its poll timer (see zPelNotifyQuery.h).
#include "zPelNotifyQuery.h"

#include "zPelCommands.h"
#include "zPelMsgDispatch.h"

namespace {
// Joins the poller to a timer and the message dispatcher. pollList() either starts the timer for a
// pause or sends one WHO and leaves it idle; messageIn() turns the replies into signals and starts
// the timer again once the poller reports the end of the request.
const zPelPeopleQuery::Names notifyNames = {"notifydialog", "NotifyDialog", "Notify List",
                                            "Notify",       ".zPel.notify", "Notify Entry Edit",
                                            "Notify"};
}

zPelNotifyQuery::zPelNotifyQuery(const xWidgetResInfo* path, QWidget* parent, const char* caption)
    : zPelPeopleQuery(path, parent, caption, notifyNames), timer_(this), poller_(*list()) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &zPelNotifyQuery::pollList);
    // Without this the first expiry would only open a pass and wait another 2500 ms.
    poller_.rewind();
}

zPelNotifyQuery::~zPelNotifyQuery() {
    timer_.stop();
}

void zPelNotifyQuery::startPolling() {
    timer_.start(500);
}

void zPelNotifyQuery::stopPolling() {
    timer_.stop();
}

void zPelNotifyQuery::pollList() {
    const zPelNotifyPoller::Step s = poller_.poll();
    if (!s.request) {
        timer_.start(s.delay);
        return;
    }
    // The end of the reply starts the timer again.
    zPelMessage who;
    who.rspCode = zPelCommands::WHO;
    who.dstStr = s.target;
    zPelMsgDispatch::instance().dispatchMsg(this, SLOT(messageIn(zPelMessage*)), &who);
}

void zPelNotifyQuery::messageIn(zPelMessage* reply) {
    if (!reply) return;
    const zPelNotifyPoller::Outcome o = poller_.reply(*reply);
    if (!o.statusLine.isEmpty()) emit statusLine(o.statusLine.constData());
    if (!o.greetNick.isEmpty()) {
        zPelMessage m;
        m.rspCode = zPelCommands::PRIVMSG;
        m.dstStr = o.greetNick;
        m.msgStr = o.greeting;
        // The message is a local that is gone after this block, so a receiver must take what it
        // needs during the call.
        emit greeting(&m);
    }
    if (o.listChanged) emit updateList(list());
    // The delay stays -1 for replies that do not end the request, and the timer then stays off.
    if (o.delay >= 0) timer_.start(o.delay);
}
