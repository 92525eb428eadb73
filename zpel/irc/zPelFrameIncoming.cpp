// The receiving side of a conversation window: which records are its own,
// and the one line each becomes.  Texts arrive as window markup already;
// the lines built here add their own bold markup and go straight to the
// text window.  Answers the window sends by itself pass the limiter.
#include <QApplication>
#include <QDateTime>

#include <cstdlib>
#include <utility>

#include "xDefaults.h"
#include "zPelCtcp.h"
#include "zPelDialogs.h"
#include "zPelLimiter.h"
#include "zPelMessageFrame.h"

namespace {
bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QByteArray withoutControls(const QByteArray& s) {
    QByteArray out;
    out.reserve(s.size());
    for (char c : s)
        if (uchar(c) >= 32) out += c;
    return out;
}

// The expanded value of a defaults tag; false when the tag is missing.
bool defaultValue(const char* tag, QByteArray& value) {
    xDefaults* d = xDefaults::instance();
    return d && d->get(QByteArray(tag), value, true);
}
// The text after " :" of the received line, else the parsed text.
QByteArray trailingText(const zPelMessage& m) {
    const int colon = m.rawMsg.indexOf(" :");
    QByteArray t = colon < 0 ? m.dstStr + " " + m.msgStr : m.rawMsg.mid(colon + 2);
    while (t.endsWith('\n') || t.endsWith('\r'))
        t.chop(1);
    return t;
}

// "nick 1700000000" (who set the topic, when): the time as a date.
QByteArray withSetTime(const QByteArray& text) {
    const int blank = text.lastIndexOf(' ');
    bool ok = false;
    const qint64 secs = text.mid(blank + 1).trimmed().toLongLong(&ok);
    if (!ok) return text;
    const QByteArray when =
        QDateTime::fromSecsSinceEpoch(secs).toString("ddd MMM d hh:mm:ss yyyy").toUtf8();
    return (blank < 0 ? QByteArray() : text.left(blank) + " ") + "(" + when + ")";
}
} // namespace

bool zPelMessageFrame::procMessage(zPelMessage* msg) {
    return ProcServerMsg(msg);
}

bool zPelMessageFrame::ProcServerMsg(zPelMessage* msg) {
    if (!msg) return false;
    const QByteArray me = zPelDialogs::currentNick().toUpper();
    const QByteArray src = msg->srcNick.toUpper(), dst = msg->dstStr.toUpper();
    const QByteArray name = name_.toUpper();
    const int code = msg->rspCode;
    const bool mine = (dst == me && src == name) || dst == name ||
                      (nickBox_ && nickBox_->is(msg->dstStr.constData()) &&
                       (code == 301 || (code >= 311 && code <= 319))) ||
                      (nickBox_ && nickBox_->is(msg->srcNick.constData()) &&
                       (code == zPelCommands::NICK || code == zPelCommands::QUIT));
    if (!mine) return false;

    const bool isPriv = code == zPelCommands::PRIVMSG, isNotice = code == zPelCommands::NOTICE;
    if (code == 353 && nickBox_ && nickBox_->isVisible()) {
        collectNames(*msg);
        return true;
    }
    if (!isPriv && !isNotice) {
        ircRespMessageIn(msg);
        return true;
    }
    const int t = msg->msgTyp;
    if (t == zPelMessage::Dcc || t == zPelMessage::DccSend || t == zPelMessage::DccChat)
        return false;
    // TIME joins the requests the main window answers, so it is answered.
    if (isPriv && t >= zPelMessage::Version && t <= zPelMessage::Time) return false;
    ircPrivMessageIn(msg);
    return true;
}

// Servers split a NAMES reply into lines of about 512 bytes: the members
// are the names of all its lines, taken at once when the 366 ends it.
void zPelMessageFrame::collectNames(const zPelMessage& msg) {
    namesOpen_ = true;
    names_ += msg.msgStr;
    names_ += ' ';
}

void zPelMessageFrame::ircPrivMessageIn(zPelMessage* msg) {
    if (!msg) return;
    if (msg->msgStr.isEmpty() || msg->msgStr.startsWith('\x01') ||
        (msg->msgTyp != 0 && msg->msgTyp != zPelMessage::Plain)) {
        ctcpMessageIn(msg);
    } else if (msg->rspCode == zPelCommands::PRIVMSG) {
        showLine("<" + msg->srcNick + "> " + msg->msgStr);
    } else if (msg->rspCode == zPelCommands::NOTICE) {
        showLine("<" + msg->srcNick + "> NOTICE: " + msg->msgStr);
    } else {
        showLine("<" + msg->srcNick + "> Unknown: ipmTyp = " + QByteArray::number(msg->msgTyp) +
                 ", msg = " + msg->msgStr);
    }
    if (beepBox_->isChecked()) QApplication::beep();
}

void zPelMessageFrame::ctcpMessageIn(zPelMessage* msg) {
    const QByteArray T = withoutControls(msg->msgStr);
    const QByteArray& nick = msg->srcNick;
    switch (msg->msgTyp) {
    case zPelMessage::Action:
        showLine("* " + nick + " " + T);
        break;
    case zPelMessage::Ping:
        if (msg->rspCode == zPelCommands::NOTICE) {
            const long long e =
                QDateTime::currentSecsSinceEpoch() - std::strtoll(T.constData(), nullptr, 10);
            if (e < 60)
                showLine("*** Ping from " + nick + ": " + QByteArray::number(e) + " seconds\n");
            else
                showLine("*** Ping from " + nick + ": " + QByteArray::number(e / 60) + ":" +
                         QByteArray::number(e % 60).rightJustified(2, '0') + " minutes\n");
        } else if (msg->rspCode == zPelCommands::PRIVMSG) {
            showLine("*** Pinged by " + nick + "\n");
            if (zPelLimiter::instance().allow())
                sendCommand(zPelCommands::NOTICE, nick, "\x01PING " + zPelPingEcho(*msg) + "\x01");
        }
        break;
    case zPelMessage::Version:
        showLine("*** Version: " + T + "\n");
        break;
    case zPelMessage::Time:
        showLine("*** Time: " + T + "\n");
        break;
    case zPelMessage::ErrMsg:
        showLine("*** Error Msg: " + T + "\n");
        break;
    case zPelMessage::ClientInfo:
        showLine("*** Client Info: " + T + "\n");
        break;
    case zPelMessage::Finger:
        showLine("*** Finger: " + T + "\n");
        break;
    case zPelMessage::Source:
        showLine("*** Source: " + T + "\n");
        break;
    case zPelMessage::UserInfo:
        showLine("*** UserInfo: " + T + "\n");
        break;
    default:
        break;
    }
}

void zPelMessageFrame::ircRespMessageIn(zPelMessage* msg) {
    if (!msg) return;
    const int code = msg->rspCode;
    const QByteArray& nick = msg->srcNick;
    if (code == 366) {
        // The end of another channel's list is no end of ours.
        if (msg->dstStr.toUpper() != name_.toUpper()) return;
        // The box takes the collected text (and frees it before it gives
        // back what a big list was built in).
        QByteArray names = std::exchange(names_, QByteArray());
        if (std::exchange(namesOpen_, false) && nickBox_) nickBox_->setNicks(std::move(names));
        return;
    }
    followMembers(*msg);
    if (code == 353 && msg->dstStr.toUpper() == name_.toUpper() && nickBox_ &&
        nickBox_->isVisible()) {
        collectNames(*msg);
        return;
    }
    switch (code) {
    case zPelCommands::MODE:
        modeRespIn(msg);
        return;
    case zPelCommands::JOIN:
        showLine("[B]*** " + nick + " (" + msg->srcAddr + ") has joined the channel\n");
        return;
    case zPelCommands::PART:
        showLine("[B]*** " + nick + " has left the channel\n");
        return;
    case zPelCommands::NOTICE:
        showLine("[B]NOTICE[/B]:" + nick + "- " + msg->msgStr + "\n");
        return;
    case zPelCommands::NICK:
        showLine("[B]*** " + nick + " is now known as " + msg->dstStr + "\n");
        return;
    case zPelCommands::KICK:
        kickRespIn(msg);
        return;
    case zPelCommands::QUIT:
        showLine("[B]*** " + nick + " <" + msg->srcAddr + "> has quit!! (" + msg->msgStr + ")\n");
        return;
    case zPelCommands::TOPIC:
        showLine("[B]*** " + nick + " has changed the topic to: " + msg->msgStr + "\n");
        return;
    case 353:
        showLine("Members of " + msg->dstStr + ": " + msg->msgStr + "\n");
        return;
    case 322:
        showLine("Chan: [B]" + msg->dstStr + "[/B] : " + msg->msgStr + "\n");
        return;
    case 305:
    case 306:
        // The reply is one text: "You have been marked as being away".
        showLine("[B]*** " + trailingText(*msg) + "\n");
        return;
    case 333:
        showLine(QByteArray(commands_.replyCaption(code)) + ": " + msg->dstStr + ": " +
                 withSetTime(msg->msgStr) + "\n");
        return;
    default:
        showLine(QByteArray(commands_.replyCaption(code)) + ": " + msg->dstStr + ": " +
                 msg->msgStr + "\n");
    }
}

// The member box keeps up with the channel between NAMES replies.
void zPelMessageFrame::followMembers(const zPelMessage& msg) {
    if (!nickBox_) return;
    const char* nick = msg.srcNick.constData();
    switch (msg.rspCode) {
    case zPelCommands::JOIN:
        nickBox_->addNick(nick);
        break;
    case zPelCommands::PART:
    case zPelCommands::QUIT:
        nickBox_->removeNick(nick);
        break;
    case zPelCommands::NICK:
        nickBox_->renameNick(nick, msg.dstStr.constData());
        break;
    case zPelCommands::KICK:
        nickBox_->removeNick(zPelFirstName(msg.msgStr.trimmed().constData(), ':').constData());
        break;
    default:
        break;
    }
}

void zPelMessageFrame::kickRespIn(zPelMessage* msg) {
    const QByteArray& m = msg->msgStr;
    int i = 0;
    while (i < m.size() && isWhite(m[i]))
        ++i;
    const int start = i;
    while (i < m.size() && m[i] != ':' && !isWhite(m[i]))
        ++i;
    // The nick as written and whole: a long one is compared in full.
    const QByteArray written = m.mid(start, i - start);
    const QByteArray kicked = written.toUpper();
    while (i < m.size() && (m[i] == ' ' || m[i] == '\t'))
        ++i;
    if (i < m.size() && m[i] == ':') ++i;
    const QByteArray reason = m.mid(i);
    const QByteArray me = zPelDialogs::currentNick();

    if (kicked != me.toUpper()) {
        showLine("[B]*** " + kicked + " has been kicked by " + msg->srcNick + "!!! (" + reason +
                 ")\n");
        QByteArray response;
        if (defaultValue("KICKED_OTHER_RESPONSE", response) && zPelLimiter::instance().allow())
            sendCommand(zPelCommands::PRIVMSG, written, response);
        return;
    }
    showLine("[B]*** You have been kicked by " + msg->srcNick + "!!! (" + reason + ")\n");
    // The rejoin under a changed nick, then the nick back; only the greeting
    // counts against the limit.
    sendCommand(zPelCommands::NICK, QByteArray(), me + "_");
    sendCommand(zPelCommands::JOIN, name_, QByteArray());
    QByteArray response;
    if (defaultValue("KICKED_YOU_RESPONSE", response) && zPelLimiter::instance().allow())
        sendCommand(zPelCommands::PRIVMSG, name_, msg->srcNick + ", " + response);
    sendCommand(zPelCommands::NICK, QByteArray(), me);
}

// One line per operator change, each with its own nick ("+ov-o a b c"
// gives and takes by turn); the other changes in one line.  A colon some
// servers put before the last argument is no part of it.
void zPelMessageFrame::modeRespIn(zPelMessage* msg) {
    QList<QByteArray> words = msg->msgStr.simplified().split(' ');
    for (QByteArray& w : words)
        if (w.startsWith(':')) w.remove(0, 1);
    const QByteArray modes = words.value(0);
    int next = 1;
    bool plus = true, others = false;
    QList<QByteArray> opLines;
    for (char c : modes) {
        if (c == '+' || c == '-') {
            plus = c == '+';
        } else if (c == 'o' && next < words.size()) {
            const QByteArray& who = words[next++];
            opLines << (plus ? "[B]Operator status given to " : "[B]Operator status taken from ") +
                           who + " by " + msg->srcNick + "\n";
        } else {
            others = true;
            // These take an argument of their own ("l" only when set).
            if (QByteArray("vbkeIh").contains(c) || (c == 'l' && plus)) ++next;
        }
    }
    if (others || opLines.isEmpty())
        showLine("[B]" + msg->srcNick + " changed Mode to " + words.join(' ') + "\n");
    for (const QByteArray& l : opLines)
        showLine(l);
}
