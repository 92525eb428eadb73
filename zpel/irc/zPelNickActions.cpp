// Nick actions by button id.
#include "zPelNickActions.h"

#include "zPelCommands.h"

namespace {
// Maps a button id, a nickname and a window name to a zPelNickAction, with record() and ctcp()
// building the message where the action needs one. Nothing is sent or opened here: the caller acts
// on the kind and reads msg only for the kinds that carry one. No state is kept between calls, and
// even the time is passed in.
zPelMessage record(int code, const QByteArray& dst, const QByteArray& text = QByteArray()) {
    zPelMessage m;
    m.rspCode = code;
    m.dstStr = dst;
    m.msgStr = text;
    return m;
}

QByteArray ctcp(const QByteArray& body) {
    return '\x01' + body + '\x01';
}
} // namespace

zPelNickAction zPelNickAction::make(int id, const QByteArray& nick, const QByteArray& window,
                                    std::time_t now) {
    zPelNickAction a;
    // Only a leading '#' counts as a channel, so an empty window name or a nickname gives
    // NoChannel for ids 3, 4, 7 and 13.
    const bool channel = window.startsWith('#');
    auto send = [&](const zPelMessage& m) {
        a.kind = Send;
        a.msg = m;
    };
    switch (id) {
    case 0:
        a.kind = DccChat;
        break;
    case 1:
        send(record(zPelCommands::WHOIS, nick));
        break;
    case 2:
        // With now at 1000 the text is "PING 1000" between two 0x01 bytes; a client that echoes
        // the number lets the round trip be worked out.
        send(record(zPelCommands::PRIVMSG, nick,
                    ctcp("PING " + QByteArray::number(qlonglong(now)))));
        break;
    case 3:
    case 4:
        // For id 3, "#a" and "bob" give the dstStr "#a +o bob"; msgStr stays empty.
        if (channel)
            send(record(zPelCommands::MODE, window + (id == 3 ? " +o " : " -o ") + nick));
        else
            a.kind = NoChannel;
        break;
    case 5:
        a.kind = PrivChat;
        break;
    case 6:
        send(record(zPelCommands::WHOWAS, nick));
        break;
    case 7:
        a.kind = channel ? Kick : NoChannel;
        // The text stays empty because the kick message is still to be asked for.
        if (channel) a.msg = record(zPelCommands::KICK, window + ' ' + nick);
        break;
    case 8:
        send(record(zPelCommands::PRIVMSG, nick, ctcp("USERINFO")));
        break;
    case 9:
        send(record(zPelCommands::PRIVMSG, nick, ctcp("TIME")));
        break;
    case 10:
        send(record(zPelCommands::PRIVMSG, nick, ctcp("FINGER")));
        break;
    case 11:
        send(record(zPelCommands::PRIVMSG, nick, ctcp("VERSION")));
        break;
    case 12:
        send(record(zPelCommands::WHO, nick));
        break;
    case 13:
        a.kind = channel ? BanWho : NoChannel;
        if (channel) a.msg = record(zPelCommands::WHO, nick);
        break;
    case 14:
        a.kind = Close;
        break;
    case 15:
    case 16:
        a.kind = id == 15 ? IgnoreWho : NotifyWho;
        a.msg = record(zPelCommands::WHO, nick);
        break;
    case 17:
        a.kind = FileSend;
        break;
    default:
        break;
    }
    return a;
}
