// CTCP answers (see zPelCtcp.h).
#include "zPelCtcp.h"

#include <sys/utsname.h>

#include "zPelCommands.h"

namespace {
const char releaseTag[] = "$Name: zPel-2-2p1 $";
// Neutral texts of the project's own: no address of a person.
const char contact[] = "(the Zarn system's IRC client)";
const char sourceText[] = "the Zarn system's sources";

QByteArray framed(const QByteArray& body) {
    return "\x01" + body + "\x01";
}
} // namespace

// The value begins behind the colon and the blanks after it and ends at the next blank or '$'. A
// null tag, one without a colon, or one with nothing behind the colon leaves it empty, and the
// fixed fallback at the end is returned.
QByteArray zPelVersion(const char* tag) {
    QByteArray t(tag ? tag : "");
    int i = t.indexOf(':');
    QByteArray v;
    if (i >= 0) {
        ++i;
        while (i < t.size() && t[i] == ' ')
            ++i;
        while (i < t.size() && t[i] != '$' && t[i] != ' ')
            v += t[i++];
    }
    // Only the second dash turns into a dot: in zPel-2-2p1 the dashes are at 4 and 6, and the one
    // at 6 is replaced. A value with a single dash stays as it is.
    const int first = v.indexOf('-');
    if (first >= 0) {
        const int second = v.indexOf('-', first + 1);
        if (second >= 0) v[second] = '.';
    }
    return v.isEmpty() ? QByteArray("zPel-2.x") : v;
}

QByteArray zPelPingEcho(const zPelMessage& request) {
    QByteArray raw = request.ctcpRaw;
    // Just one blank goes; further ones belong to the argument and must return unchanged.
    if (raw.startsWith(' ')) raw.remove(0, 1);
    return raw;
}

QByteArray zPelPingElapsed(const zPelMessage& answer, std::time_t now) {
    // The answer's text is read as the decimal second at which the ping left. 59 seconds elapsed
    // show as "59 seconds"; 125 split into 2 and 5 and show as "2:05 minutes".
    const long long e = (long long)now - std::strtoll(answer.msgStr.constData(), nullptr, 10);
    const long long minutes = e / 60, seconds = e % 60;
    if (minutes <= 0)
        return "*** Ping from " + answer.srcNick + ": " + QByteArray::number(seconds) +
               " seconds\n";
    return "*** Ping from " + answer.srcNick + ": " + QByteArray::number(minutes) + ":" +
           QByteArray::number(seconds).rightJustified(2, '0') + " minutes\n";
}

bool zPelCtcpReply(const zPelMessage& request, const zPelCtcpIdentity& who, std::time_t now,
                   zPelMessage* reply) {
    // Requests come as PRIVMSG and answers leave as NOTICE, so an answer is never answered in
    // turn. On false, *reply is left untouched.
    if (request.rspCode != zPelCommands::PRIVMSG || !reply) return false;
    QByteArray body;
    switch (request.msgTyp) {
    case zPelMessage::Ping:
        body = "PING " + zPelPingEcho(request);
        break;
    case zPelMessage::Version: {
        utsname u{};
        ::uname(&u);
        body = "VERSION " + zPelVersion(releaseTag) + " " + QByteArray(u.sysname) + "-" +
               QByteArray(u.release) + " " + contact;
        break;
    }
    case zPelMessage::UserInfo:
        // Null means unset; a user info that is empty but not null is sent as it stands.
        body = "USERINFO " + (who.userInfo.isNull() ? QByteArray("None Available") : who.userInfo);
        break;
    case zPelMessage::ClientInfo:
        body = "CLIENTINFO CLIENTINFO PING SOURCE FINGER USERINFO VERSION TIME DCC-CHAT DCC-SEND";
        break;
    case zPelMessage::Source:
        body = QByteArray("SOURCE ") + sourceText;
        break;
    case zPelMessage::Finger:
        body = "FINGER " + who.fullName;
        break;
    case zPelMessage::Time: {
        char buf[64] = "";
        QByteArray t(::ctime_r(&now, buf) ? buf : "");
        // ctime_r ends its text with a newline, which inside the answer would end the IRC line
        // before the closing \x01.
        t.replace('\r', QByteArray());
        t.replace('\n', QByteArray());
        body = "TIME " + t;
        break;
    }
    default:
        return false;
    }
    *reply = zPelMessage();
    reply->rspCode = zPelCommands::NOTICE;
    reply->dstStr = request.srcNick;
    reply->msgStr = framed(body);
    return true;
}
