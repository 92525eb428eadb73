// The client's answers to CTCP requests (PING, VERSION, USERINFO,
// CLIENTINFO, SOURCE, FINGER, TIME) and the line a ping answer shows;
// the main window sends them through the answer limiter.
#pragma once

#include <QByteArray>

#include <ctime>

#include "zPelMessage.h"

// The version from a release tag ("$Name: zPel-2-2p1 $" gives zPel-2.2p1).
QByteArray zPelVersion(const char* releaseTag);

// What a PING answer echoes: the request's argument as it came, without the
// blank that separates it from the keyword.
QByteArray zPelPingEcho(const zPelMessage& request);

// "*** Ping from NICK: ..." for an answer to one of our pings.
QByteArray zPelPingElapsed(const zPelMessage& answer, std::time_t now);

struct zPelCtcpIdentity {
    QByteArray fullName; // what FINGER answers
    QByteArray userInfo; // the USERINFO default, null when unset
};

// The NOTICE answering a request of kind PING, VERSION, USERINFO,
// CLIENTINFO, SOURCE, FINGER or TIME; false for any other record.
bool zPelCtcpReply(const zPelMessage& request, const zPelCtcpIdentity& who, std::time_t now,
                   zPelMessage* reply);
