// The main window's CTCP handling: answers to requests (through the answer
// limiter, so a flood of requests cannot make the client flood the server),
// answers to its own requests, and DCC offers.
#include "zPelConnect.h"

#include <ctime>

#include "xDefaults.h"
#include "zPelCommands.h"
#include "zPelCtcp.h"
#include "zPelLimiter.h"

// Sorts one CTCP record by type and says whether it was dealt with, so that gotResponse knows if a
// message query should still open. Only a request that needs an answer leaves the switch;
// zPelCtcpReply builds that answer and msgOut carries it. Every other handled kind ends inside the
// switch. Types outside Ping to Time, ordinary text and actions among them, give false.
bool zPelConnect::doSpecial(zPelMessage* msg) {
    const int kind = msg->msgTyp;
    if (kind < zPelMessage::Ping || kind > zPelMessage::Time) return false;
    const bool request = msg->rspCode == zPelCommands::PRIVMSG;
    const bool answer = msg->rspCode == zPelCommands::NOTICE;
    const std::time_t now = std::time(nullptr);
    switch (kind) {
    case zPelMessage::Ping:
        if (request) {
            putString(("*** Pinged by " + msg->srcNick + "\n").constData());
        } else if (answer) {
            putString(zPelPingElapsed(*msg, now).constData());
            return true;
        } else {
            return true;
        }
        break;
    case zPelMessage::Dcc: {
        putString(("* " + msg->srcNick + " " + msg->msgStr).constData());
        QByteArray text;
        xDefaults* d = xDefaults::instance();
        // The limiter is asked last, so it is consulted only when there is a configured text to
        // send.
        if (request && d && d->get(QByteArray("DCC_RESPONSE"), text, true) &&
            zPelLimiter::instance().allow()) {
            zPelMessage out;
            out.rspCode = zPelCommands::PRIVMSG;
            out.dstStr = msg->srcNick;
            out.msgStr = text;
            emit msgOut(&out);
        }
        return true;
    }
    case zPelMessage::DccSend:
    case zPelMessage::DccChat:
        return dccOffer(msg);
    case zPelMessage::ErrMsg:
        showResponse(msg);
        return true;
    default:
        // A CTCP in a NOTICE is shown and never answered, or two clients could answer each other
        // without end.
        if (!request) {
            showResponse(msg);
            return true;
        }
        break;
    }
    zPelCtcpIdentity who;
    who.fullName = fullName_;
    QByteArray info;
    xDefaults* d = xDefaults::instance();
    if (d && d->get(QByteArray("USERINFO"), info, true)) who.userInfo = info;
    zPelMessage reply;
    // A reply held back by the limiter is dropped, yet the request still counts as handled.
    if (zPelCtcpReply(*msg, who, now, &reply) && zPelLimiter::instance().allow())
        emit msgOut(&reply);
    return true;
}
