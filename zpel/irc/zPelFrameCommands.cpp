// The slash commands of a conversation window: the typed line (macros and
// escapes already applied) becomes one request and one echo line, the echo
// written first.  CTCP requests are PRIVMSG texts framed by 0x01.
#include <QDateTime>

#include "xDefaults.h"
#include "zPelDialogs.h"
#include "zPelMessageFrame.h"

namespace {
// A first word of 20 bytes or more skips the branches of processCommand and ends in its "Unknown
// Command" line.
constexpr int maxWord = 19;

bool isWhite(char c) {
    return c == ' ' || c == '\t';
}

// The first word of a text and the rest after the white space behind it.
void splitWord(const QByteArray& text, QByteArray& word, QByteArray& rest) {
    // Leading white space is not skipped: " x" gives an empty word and the rest "x". The text must
    // be another object than word and rest, since word is assigned while text is still read.
    int i = 0;
    while (i < text.size() && !isWhite(text[i]))
        ++i;
    word = text.left(i);
    while (i < text.size() && isWhite(text[i]))
        ++i;
    rest = text.mid(i);
}

QByteArray ctcp(const QByteArray& body) {
    return "\x01" + body + "\x01";
}
} // namespace

void zPelMessageFrame::processCommand(const QByteArray& line) {
    QByteArray word, args;
    splitWord(line, word, args);
    word = word.toUpper();
    // first goes out in capitals while rest and args keep their case: "/msg bob Hi" leaves "BOB"
    // in first, "Hi" in rest and "bob Hi" in args.
    QByteArray first, rest;
    splitWord(args, first, rest);
    first = first.toUpper();
    // The whole argument text, not its first word; without one, the window's own name, so a bare
    // "/version" in #c asks #c.
    const QByteArray target = args.isEmpty() ? name_ : args;
    const QByteArray now = QByteArray::number(QDateTime::currentSecsSinceEpoch());
    const int PRIVMSG = zPelCommands::PRIVMSG;

    // The CTCP requests that go to P, with their echo's name.
    static const struct {
        const char* word;
        const char* echo;
    } requests[] = {{"VERSION", "Version"}, {"USERINFO", "UserInfo"}, {"FINGER", "Finger"},
                    {"SOURCE", "Source"},   {"TIME", "Time"},         {"PING", "Ping"}};
    // Test and lookup in one: the echo's name for a known request, or nullptr, which lets the
    // chain below go on to its next branch.
    auto request = [&](const QByteArray& w) -> const char* {
        for (const auto& r : requests)
            if (w == r.word) return r.echo;
        return nullptr;
    };

    if (word.size() > maxWord) {
        // Longer than any command: unknown, whatever it starts with.
    } else if (word == "ME") {
        putString(("* " + zPelDialogs::currentNick() + " " + args + "\n").constData());
        sendCommand(PRIVMSG, name_, ctcp("ACTION " + args));
        return;
    } else if (word == "ALIAS") {
        if (xDefaults* d = xDefaults::instance()) d->set(first.constData(), rest.constData());
        putString(("*** $" + first + " set to:\"" + rest + "\"\n").constData());
        return;
    } else if (word == "CLIENTINFO") {
        if (args.isEmpty()) {
            showLine("*** ERROR: ClientInfo needs a Nick!\n");
            return;
        }
        QByteArray topic, unused;
        splitWord(rest, topic, unused);
        QByteArray body = "CLIENTINFO";
        if (!topic.isEmpty()) body += " " + topic.toUpper();
        showLine("*** ClientInfo command sent to " + first + "\n");
        sendCommand(PRIVMSG, first, ctcp(body));
        return;
    } else if (word == "MSG") {
        if (args.isEmpty()) return;
        putString(("\x02<MSG: " + first + ">\x02 " + rest + "\n").constData());
        sendCommand(PRIVMSG, first, rest);
        return;
    } else if (const char* echo = request(word)) {
        // A PING carries its start time, which ctcpMessageIn subtracts from the clock when the
        // answer comes: sent at 1700000000 and answered 75 seconds later, it shows 1:15 minutes.
        const QByteArray body = word == "PING" ? "PING " + now : word;
        showLine("*** " + QByteArray(echo) + " command sent to " + target + "\n");
        sendCommand(PRIVMSG, target, ctcp(body));
        return;
    } else if (word == "NAMES") {
        // An argument starting with '*' leaves dst empty, so the request names no channel; one
        // with neither '#' nor '*' is dropped without echo or request.
        QByteArray dst;
        if (args.isEmpty())
            dst = name_;
        else if (args.startsWith('#'))
            dst = args;
        else if (!args.startsWith('*'))
            return;
        showLine("/Names: " + dst + "\n");
        sendCommand(zPelCommands::NAMES, dst, QByteArray());
        return;
    } else if (word == "KICK") {
        showLine("/Kick: " + rest + "\n");
        // KICK takes the channel before the nick, INVITE below the nick before the channel: "/kick
        // bob bye" in #c sends "#c BOB" with the text "bye".
        sendCommand(zPelCommands::KICK, name_ + " " + first, rest);
        return;
    } else if (word == "TOPIC") {
        // An argument starting with '#' becomes the destination as a whole and leaves the text
        // empty; otherwise it is the text for this window's name.
        QByteArray dst = name_ + " ", text;
        if (args.startsWith('#'))
            dst = args;
        else
            text = args;
        showLine("/Topic: " + text + "\n");
        sendCommand(zPelCommands::TOPIC, dst, text);
        return;
    } else if (word == "INVITE") {
        showLine("/Invite: " + rest + "\n");
        sendCommand(zPelCommands::INVITE, first + " " + name_, rest);
        return;
    } else if (word == "MODE") {
        const QByteArray dst = name_ + " " + args;
        showLine("/Mode: " + dst + "\n");
        sendCommand(zPelCommands::MODE, dst, QByteArray());
        return;
    } else if (word == "NICK") {
        zPelDialogs::setCurrentNick(args.constData());
        showLine("/Nick: " + args + "\n");
        sendCommand(zPelCommands::NICK, args, QByteArray());
        return;
    } else if (word == "QUIT") {
        showLine("/Quit: " + args + "\n");
        sendCommand(zPelCommands::QUIT, " ", args);
        return;
    } else if (word == "AWAY") {
        putString(("/Away: " + args + "\n").constData());
        sendCommand(zPelCommands::AWAY, " ", args);
        // Commands without a branch of their own: the table gives the type, negative for an
        // unknown word, and the whole argument text goes out as the destination.
        return;
    } else if (const int type = commands_.typeOf(word.constData()); type >= 0) {
        putString(("/" + word + ": " + args + "\n").constData());
        sendCommand(type, args, QByteArray());
        return;
    }
    showLine("Unknown Command: /" + word + " " + args + "\n");
}
