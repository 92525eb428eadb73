// The notify poller's steps and reply handling.
#include "zPelNotifyPoller.h"

// Runs passes over the people list: poll() picks the next entry with a nonzero flag, and reply()
// judges the answer and moves pos_ on when the request ends. Between them they keep each entry's
// state: 0 is absent, 1 asked about, 3 seen in the current reply, 2 present when the last reply
// ended.
QByteArray zPelNotifyPoller::target(const zPelPeopleEntry& e) {
    if (e.flag() < 0) return e.nick();
    const QByteArray mask = e.mask();
    // The mask "*!*@a.org" gives "a.org"; a mask without '@' gives an empty target.
    const int at = mask.indexOf('@');
    return at < 0 ? QByteArray() : mask.mid(at + 1);
}

zPelNotifyPoller::Step zPelNotifyPoller::poll() {
    Step s;
    if (pos_ < 0 || list_.count() == 0) {
        pos_ = (pos_ < 0 && list_.count()) ? 0 : -1;
        s.delay = 2500;
        return s;
    }
    while (pos_ < list_.count() && list_.at(pos_)->flag() == 0)
        ++pos_;
    // The pass is over, also when every flag is 0; the next one starts after the longer pause.
    if (pos_ >= list_.count()) {
        pos_ = 0;
        s.delay = 5000;
        return s;
    }
    zPelPeopleEntry* e = list_.at(pos_);
    // State 2 must survive the request, or a missing reply line could not be told as a departure.
    if (e->state() == 0) e->setState(1);
    s.request = true;
    s.target = target(*e);
    return s;
}

zPelNotifyPoller::Outcome zPelNotifyPoller::reply(const zPelMessage& m) {
    Outcome o;
    // 352 is one line of a WHO reply and 315 its end. Error numbers end the request as well, so
    // that polling goes on after a refusal.
    const bool end = m.rspCode == 315 || (m.rspCode >= 400 && m.rspCode <= 599);
    if (m.rspCode != 352 && !end) return o;
    zPelPeopleEntry* e = list_.find(m);
    if (m.rspCode == 352) {
        if (!e) return o;
        e->setRealNick(zPelPeopleEntry::nickFromWho(m).constData());
        if (e->state() == 1) {
            o.statusLine = e->realNick() + " (" + e->mask() + ") Has Arrived!!\n";
            if (!e->message().isEmpty()) {
                o.greetNick = e->realNick();
                o.greeting = e->message();
            }
            e->setState(3);
            o.listChanged = true;
        } else if (e->state() == 2) {
            e->setState(3);
        }
        return o;
    }
    if (e) {
        switch (e->state()) {
        case 3:
            e->setState(2);
            break;
        case 1:
            e->setState(0);
            o.listChanged = true;
            break;
        case 2:
            o.statusLine = e->realNick() + " (" + e->mask() + ") Has Left!!\n";
            e->setState(0);
            o.listChanged = true;
            break;
        default:
            break;
        }
    }
    // The request has ended, matched or not (an error reply matches none).
    o.delay = 2500;
    // This may reach the list's count, which poll() takes as the end of the pass.
    if (pos_ >= 0) ++pos_;
    return o;
}
