// People entries: composing them from WHO replies and matching messages.
#include "zPelPeopleEntry.h"

#include "zPelCommands.h"

#include <QList>
#include <QRegExp>
#include <QString>

#include <cctype>

namespace {
// Derives nicks and address masks from WHO replies and decides whether a message concerns an
// entry. The static helpers cut a reply into words, counting from where zPelParser ended the
// destination, and is() compares their results, or a message's sender, with the stored nick or
// mask. Words missing from a short reply come out empty, because QList::value returns a default
// beyond the end.
QList<QByteArray> words(const QByteArray& s) {
    QList<QByteArray> out;
    for (const QByteArray& w : s.split(' '))
        if (!w.isEmpty()) out.append(w);
    return out;
}

bool isChannel(const zPelMessage& m) {
    return m.dstStr.startsWith('#');
}

bool sameNick(const QByteArray& a, const QByteArray& b) {
    return qstricmp(a, b) == 0;
}
} // namespace

// The greeting stays empty.
zPelPeopleEntry::zPelPeopleEntry(const zPelMessage& who)
    : nick_(nickFromWho(who)), mask_(maskFromWho(who)), flag_(1) {}

QByteArray zPelPeopleEntry::nickFromWho(const zPelMessage& who) {
    // user (only when a channel is named), host, server, nick.
    return words(who.msgStr).value(isChannel(who) ? 3 : 2);
}

// Builds "user@host" with the changeable parts of the host starred. User "u" at
// "pc7.lab42.example" gives "u@*.lab*.example": all before the first dot becomes one star, and
// after it each run of digits does.
QByteArray zPelPeopleEntry::maskFromWho(const zPelMessage& who) {
    const QList<QByteArray> w = words(who.msgStr);
    const bool chan = isChannel(who);
    QByteArray out = (chan ? w.value(0) : who.dstStr) + "@";
    const QByteArray host = w.value(chan ? 1 : 0);
    // A host starting with a digit is taken as a numeric address and kept whole.
    if (!host.isEmpty() && std::isdigit(static_cast<unsigned char>(host[0]))) return out + host;
    out += '*';
    const int dot = host.indexOf('.');
    if (dot < 0) return out; // a host without a dot: "*" stands for all of it
    bool inDigits = false;
    for (int i = dot; i < host.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(host[i]));
        if (!digit)
            out += host[i];
        else if (!inDigits)
            out += '*';
        inDigits = digit;
    }
    return out;
}

// Reads the raw line, where the target is the fourth word: ":srv 315 me bob :End" gives "BOB".
QByteArray zPelPeopleEntry::whoEndTarget(const zPelMessage& end) {
    return words(end.rawMsg).value(3).trimmed().toUpper();
}

bool zPelPeopleEntry::dottedMatch(const QByteArray& mask, const QByteArray& addr) {
    int m = 0, a = 0;
    while (m < mask.size()) {
        if (a >= addr.size()) {
            // The address ended inside the mask: only absorbing stars may remain.
            while (m < mask.size() && mask[m] == '*')
                ++m;
            return m == mask.size() && !addr.isEmpty();
        }
        if (mask[m] == '*') {
            if (addr[a] == '.')
                ++m;
            else
                ++a;
            continue;
        }
        if (std::tolower(static_cast<unsigned char>(mask[m])) !=
            std::tolower(static_cast<unsigned char>(addr[a])))
            return false;
        ++m;
        ++a;
    }
    return !mask.isEmpty() || addr.isEmpty();
}

// Replies 352 and 315 name a person in their text, while messages and invitations are judged by
// their sender. Other codes never match.
bool zPelPeopleEntry::is(const zPelMessage& m, int flag) const {
    if (m.rspCode == 352) {
        if (flag < 0) return sameNick(nickFromWho(m), nick_);
        // The search is not anchored, so the mask may match any part of the derived one, whose own
        // stars are plain characters here.
        const QRegExp re(QString::fromLatin1(mask_), Qt::CaseInsensitive, QRegExp::Wildcard);
        return re.indexIn(QString::fromLatin1(maskFromWho(m))) >= 0;
    }
    if (m.rspCode == 315) {
        const QByteArray target = whoEndTarget(m);
        if (flag < 0) return sameNick(target, nick_);
        // whoEndTarget gives upper case, so the mask is raised to match. It is enough that the
        // target occurs somewhere in the mask.
        return mask_.toUpper().contains(target);
    }
    // An invitation comes from a sender as a message does.
    if (m.rspCode == zPelCommands::PRIVMSG || m.rspCode == zPelCommands::NOTICE ||
        m.rspCode == zPelCommands::INVITE) {
        if (flag < 0) return sameNick(m.srcNick, nick_);
        return dottedMatch(mask_, m.srcAddr);
    }
    return false;
}
