// One IRC message as the client passes it around: parsed from a received
// line, built to be sent, or kept by the request dispatcher.  Protocol
// fields are bytes; msgStr of a received record is window markup in UTF-8.
#pragma once

#include <QByteArray>
#include <QMetaType>

struct zPelMessage {
    int reserved = 0; // copied along, never read
    int msgTyp = 0;   // 1 a received line, 2..13 a CTCP kind
    int rspCode = -1; // reply number, command code or -1
    QByteArray rspStr, srcNick, srcAddr, dstStr, msgStr, rawMsg;
    // A CTCP record's segment as received, before translation: what a PING
    // echoes and what DCC parameters are read from.
    QByteArray ctcpRaw;

    enum {
        Plain = 1,
        Action,
        Ping,
        Dcc,
        DccSend,
        DccChat,
        Version,
        UserInfo,
        ClientInfo,
        Source,
        Finger,
        ErrMsg,
        Time
    };
};

Q_DECLARE_METATYPE(zPelMessage*)
