// What a nick action asks of the main window, by the id of the button
// pressed: a record to hand to the dispatcher, a window to open, a request
// whose reply goes to a handler, or the "Channel not specified!!" refusal.
#pragma once

#include <QByteArray>

#include <ctime>

#include "zPelMessage.h"

struct zPelNickAction {
    enum Kind {
        None, // unknown ids do nothing
        Send, // hand msg to the dispatcher without receiver
        NoChannel,
        DccChat,
        PrivChat,
        Kick,      // ask for the message, then KICK msg.dstStr with it
        BanWho,    // msg is the WHO whose reply goes to the ban dialog
        IgnoreWho, // ... to the ignore entry editor
        NotifyWho, // ... to the notify entry editor
        FileSend,
        Close
    };
    Kind kind = None;
    zPelMessage msg;

    static zPelNickAction make(int id, const QByteArray& nick, const QByteArray& window,
                               std::time_t now);
    static const char* noChannel() { return "Channel not specified!!"; }
};
