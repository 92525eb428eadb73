// The notify list's presence poller without its window and timer: which
// WHO request to send next and after what pause, and what each reply to it
// means (arrival and departure lines, the greeting, a changed list).
#pragma once

#include <QByteArray>

#include "zPelMessage.h"
#include "zPelPeopleList.h"

class zPelNotifyPoller {
  public:
    explicit zPelNotifyPoller(zPelPeopleList& list) : list_(list) {}

    struct Step {
        bool request = false; // send a WHO for target, the reply restarts the timer
        QByteArray target;
        int delay = 0; // otherwise: start the timer for this many milliseconds
    };
    // One expiry of the poll timer.
    Step poll();

    struct Outcome {
        QByteArray statusLine;          // 0x02 + arrival or departure text, or empty
        QByteArray greetNick, greeting; // a PRIVMSG to send, when greetNick is set
        bool listChanged = false;
        int delay = -1; // >= 0: the request ended, start the timer
    };
    Outcome reply(const zPelMessage& m);

    // Places the poll position on the first entry (after the list was loaded).
    void rewind() { pos_ = list_.count() ? 0 : -1; }
    // The poll target of an entry: its nick, or the host part of its mask.
    static QByteArray target(const zPelPeopleEntry& e);

  private:
    zPelPeopleList& list_;
    int pos_ = -1; // -1: no pass running
};
