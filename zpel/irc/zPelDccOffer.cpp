// DCC offer texts and the checks on received offers.
#include "zPelDccOffer.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cctype>
#include <climits>
#include <cstdlib>

namespace zPelDccOffer {

namespace {
// Marks both the start and the end of each CTCP text built below.
const char ctcp = '\x01';

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Start and end of the word'th word (0-based) of text.
QByteArray word(const QByteArray& text, int which) {
    // Words are runs of non-blank bytes, so leading and repeated blanks do not count. In "
    // 3232235777 5000" word 0 is "3232235777" and word 1 is "5000"; asking for a word behind the
    // last one gives an empty array.
    int i = 0;
    const int n = text.size();
    for (int w = 0;; ++w) {
        while (i < n && isBlank(text[i]))
            ++i;
        const int start = i;
        while (i < n && !isBlank(text[i]))
            ++i;
        if (w == which) return text.mid(start, i - start);
        if (i >= n) return QByteArray();
    }
}
} // namespace

QByteArray address(std::uint32_t a) {
    return QByteArray::number(qulonglong(a));
}

QByteArray dotted(std::uint32_t a) {
    return QByteArray::number(a >> 24) + '.' + QByteArray::number((a >> 16) & 255) + '.' +
           QByteArray::number((a >> 8) & 255) + '.' + QByteArray::number(a & 255);
}

QByteArray offeredName(const QByteArray& path) {
    // Without a "/" lastIndexOf gives -1, so the copy starts at 0 and keeps the whole text.
    // "/tmp/my file.txt" becomes "my_file.txt".
    QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    name.replace(' ', '_');
    return name;
}

QByteArray chatNotice(std::uint32_t addr) {
    return "Initiating DCC Chat (" + dotted(addr) + ")";
}

QByteArray chatOffer(std::uint32_t addr, unsigned port) {
    // The literal is wrapped in QByteArray because a char plus a string literal would be pointer
    // arithmetic, not joining.
    return ctcp + QByteArray("DCC CHAT chat ") + address(addr) + ' ' + QByteArray::number(port) +
           ctcp;
}

QByteArray fileNotice(std::uint32_t addr, unsigned port) {
    return "Initiating DCC File Send (" + dotted(addr) + ':' + QByteArray::number(port) + ")";
}

QByteArray fileOffer(const QByteArray& name, std::uint32_t addr, unsigned port,
                     std::uint64_t size) {
    return ctcp + QByteArray("DCC SEND ") + name + ' ' + address(addr) + ' ' +
           QByteArray::number(port) + ' ' + QByteArray::number(qulonglong(size)) + ctcp;
}

QByteArray na2Host(const QByteArray& text) {
    return word(text, 0);
}
QByteArray na2Service(const QByteArray& text) {
    return word(text, 1);
}

FileOffer readFileOffer(const QByteArray& msgStr) {
    FileOffer o;
    // The search starts at 1 to pass the blank the record begins with. " a.txt 3232235777 5000
    // 1234" splits into the name "a.txt" and the rest " 3232235777 5000 1234", which keeps its
    // leading blank; the count of three below relies on that.
    int end = msgStr.indexOf(' ', 1);
    if (end < 0) end = msgStr.size();
    o.name = msgStr.mid(1, end - 1);
    o.netAddr = msgStr.mid(end);
    // The size stands behind the third blank of the rest.
    int blanks = 0, i = 0;
    for (; i < o.netAddr.size() && blanks < 3; ++i)
        if (o.netAddr[i] == ' ') ++blanks;
    if (blanks == 3) {
        for (; i < o.netAddr.size() && std::isdigit(static_cast<unsigned char>(o.netAddr[i]));
             ++i) {
            const std::uint64_t digit = std::uint64_t(o.netAddr[i] - '0');
            // Tests before multiplying, as unsigned arithmetic would wrap silently. The condition
            // holds exactly when size * 10 + digit would exceed UINT64_MAX.
            if (o.size > (UINT64_MAX - digit) / 10) { // beyond 64 bits: no usable size
                o.size = 0;
                break;
            }
            o.size = o.size * 10 + digit;
        }
    }
    return o;
}

QByteArray readChatOffer(const QByteArray& msgStr) {
    int i = 0;
    while (i < msgStr.size() && isBlank(msgStr[i]))
        ++i;
    while (i < msgStr.size() && !isBlank(msgStr[i]))
        ++i;
    // Only the first word is dropped: " chat 3232235777 5000" leaves " 3232235777 5000". The blank
    // in front does no harm, because na2Host and na2Service skip it.
    return msgStr.mid(i);
}

bool numericHost(const QByteArray& host, std::uint32_t* out) {
    if (host.isEmpty()) return false;
    bool allDigits = true;
    for (const char c : host)
        allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c));
    // Plain decimals are handled apart because inet_pton accepts only the dotted form.
    if (allDigits) {
        bool ok = false;
        const qulonglong v = host.toULongLong(&ok);
        // toULongLong clears ok on overflow; the second test drops values that fit 64 bits but not
        // the 32 of an IPv4 address.
        if (!ok || v > 0xffffffffull) return false;
        *out = std::uint32_t(v);
        return true;
    }
    in_addr a{};
    if (inet_pton(AF_INET, host.constData(), &a) != 1) return false;
    *out = ntohl(a.s_addr);
    return true;
}

QByteArray checkPeer(const QByteArray& host, const QByteArray& service) {
    bool ok = false;
    long port = service.toLong(&ok);
    if (!ok) {
        // A port that is no number is looked up as a TCP service name. An unknown or empty name
        // leaves port 0, which the range test below refuses.
        const servent* s = service.isEmpty() ? nullptr : getservbyname(service.constData(), "tcp");
        // getservbyname gives the port in network byte order.
        port = s ? ntohs(std::uint16_t(s->s_port)) : 0;
    }
    if (port < 1024 || port > 65535) return "port " + service + " refused";
    std::uint32_t a = 0;
    if (numericHost(host, &a)) {
        if (a == 0) return "address 0 refused";
        if ((a >> 28) == 0xe) return "multicast address " + dotted(a) + " refused";
        if (a == 0xffffffffu) return "broadcast address " + dotted(a) + " refused";
    }
    return QByteArray();
}

QByteArray safeFileName(const QByteArray& offered, QByteArray* why) {
    // Directories in the offered name are cut off first, so "a/b.txt" is judged as "b.txt" and
    // "a/" as an empty name.
    const QByteArray name = offered.mid(offered.lastIndexOf('/') + 1);
    QByteArray reason;
    if (name.isEmpty())
        reason = "empty file name";
    else if (name == "." || name == "..")
        reason = "file name \"" + name + "\"";
    else if (name.startsWith('.'))
        reason = "file name with a leading \".\"";
    else if (name.size() + 5 > NAME_MAX)
        reason = "file name longer than the file system allows";
    else
        for (const char c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                // The unsigned comparison above lets bytes from 0x80 up pass, so UTF-8 names are
                // not taken for control bytes where char is signed.
                reason = "file name with control bytes";
                break;
            }
    // *why is also set on success, to an empty text, so a caller can decide by the reason alone,
    // as refusal does.
    if (why) *why = reason;
    return reason.isEmpty() ? name : QByteArray();
}

QByteArray shownName(const QByteArray& name) {
    const QString text = QString::fromUtf8(name);
    // The length is counted in the UTF-16 units of the decoded text, not in bytes. A name of 61
    // units becomes 28 + 3 + 28 = 59, while one of up to 60 returns with its bytes unchanged.
    if (text.size() <= 60) return name;
    return (text.left(28) + "..." + text.right(28)).toUtf8();
}

QByteArray params(const zPelMessage& offer) {
    return offer.ctcpRaw.isEmpty() ? offer.msgStr : offer.ctcpRaw;
}

namespace {
QByteArray netAddr(const zPelMessage& offer) {
    const QByteArray p = params(offer);
    // Both readers return the rest with the address as its first word and the port as its second,
    // so refusal and queryTarget treat the two kinds alike.
    return offer.msgTyp == zPelMessage::DccSend ? readFileOffer(p).netAddr : readChatOffer(p);
}
} // namespace

QByteArray refusal(const zPelMessage& offer) {
    const QByteArray net = netAddr(offer);
    if (offer.msgTyp == zPelMessage::DccSend) {
        QByteArray why;
        // Called only for the reason; the cleaned name is dropped here. For a file the name is
        // judged before the peer, so a bad name is the reason given when both fail.
        safeFileName(readFileOffer(params(offer)).name, &why);
        if (!why.isEmpty()) return why;
    }
    return checkPeer(na2Host(net), na2Service(net));
}

QByteArray queryKind(const zPelMessage& offer) {
    if (offer.msgTyp != zPelMessage::DccSend) return "Chat";
    // Read from the display text, unlike the address and port in queryTarget, which come from
    // params.
    const QByteArray& m = offer.msgStr;
    int end = m.indexOf(' ', 1);
    if (end < 0) end = m.size();
    QByteArray text = "Send: " + shownName(m.mid(1, end - 1)) + " Size: ";
    int i = end;
    // Passes the address and port words, so that " a.txt 3232235777 5000 1234" gives "Send: a.txt
    // Size: 1234 Bytes".
    for (int skip = 0; skip < 2; ++skip) {
        while (i < m.size() && m[i] == ' ')
            ++i;
        while (i < m.size() && m[i] != ' ')
            ++i;
    }
    while (i < m.size() && m[i] == ' ')
        ++i;
    while (i < m.size() && std::isdigit(static_cast<unsigned char>(m[i])))
        text += m[i++];
    return text + " Bytes\n";
}

QByteArray queryTarget(const zPelMessage& offer) {
    const QByteArray net = netAddr(offer);
    const QByteArray host = na2Host(net);
    std::uint32_t a = 0;
    return "address " + (numericHost(host, &a) ? dotted(a) : host) + " port " + na2Service(net);
}

QByteArray expandHome(const QByteArray& dir) {
    if (!dir.startsWith("~/")) return dir;
    const char* home = std::getenv("HOME");
    // mid(1) drops only the "~" and keeps the slash: "~/dcc" becomes "./dcc" here, or
    // "/home/u/dcc" with HOME set to "/home/u". An empty HOME counts as missing.
    if (!home || !*home) return "." + dir.mid(1);
    return QByteArray(home) + dir.mid(1);
}

} // namespace zPelDccOffer
