// Framing, parsing, CTCP splitting and formatting (see zPelParser.h).
#include "zPelParser.h"

#include <algorithm>
#include <cstring>

#include "zPelAttributes.h"
#include "zPelCommands.h"

// Carries data between the socket and message records in both directions. rawData gathers bytes in
// socketBuffer_, which together with dropped_ survives from one chunk to the next, and hands each
// finished line to lines_ or, when that is unset, straight to parseLine. parseLine cuts a line
// into sender, command, destination and text and sends the text through translate, which may emit
// CTCP segments to the same sink before the record of the line itself goes out. formatLine goes
// the other way and turns a record into a protocol line.
zPelParser::zPelParser(Sink records, LineSink lines, Note note)
    : records_(std::move(records)), lines_(std::move(lines)), note_(std::move(note)) {}

void zPelParser::rawData(const char* data, int length) {
    // A CR pending at the end of one chunk is not carried into the next.
    bool afterCR = false;
    // The buffer is copied and cleared before a handler runs, so the handler sees an empty buffer
    // and the next byte starts a new line. dropped_ is reset here too, since it counts for one
    // line only.
    auto finish = [this]() {
        const QByteArray line = socketBuffer_;
        socketBuffer_.clear();
        if (dropped_ && note_)
            note_("*** A line from the server was cut to " + QByteArray::number(int(maxLine)) +
                  " bytes (" + QByteArray::number(dropped_) + " bytes dropped)\n");
        dropped_ = 0;
        if (lines_)
            lines_(line);
        else
            parseLine(line);
    };
    // The last byte kept is the line end.
    auto keep = [this](char c) {
        // Stops one byte short of maxLine: 8191 bytes are kept and the LF, appended without
        // keep(), makes 8192.
        if (socketBuffer_.size() < maxLine - 1)
            socketBuffer_ += c;
        else
            ++dropped_;
    };
    for (int i = 0; i < length; ++i) {
        const char c = data[i];
        if (c == 0) continue;
        // A CR only sets a mark, and the byte after it finishes the line. "A\rB" gives the line
        // "A\n" with B opening the next one; in "A\r\n" the LF is swallowed here, so no empty line
        // follows.
        if (afterCR) {
            socketBuffer_ += '\n';
            finish();
            if (c != '\n') keep(c);
            afterCR = c == '\r';
        } else if (c == '\r') {
            afterCR = true;
        } else if (c == '\n') {
            socketBuffer_ += c;
            finish();
        } else {
            keep(c);
        }
    }
}

namespace {
bool isWhite(char c) {
    return c == ' ' || c == '\t';
}

// A cursor over one line. Its moves stop at the end of the line, so a line that breaks off early
// gives empty words instead of a read past the end. It holds a reference, so the line must outlive
// it.
struct Scan {
    const QByteArray& L;
    int pos = 0;
    bool stopsAt(char c, const char* stops) const {
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a 0 byte is no stop
        return std::memchr(stops, c, std::strlen(stops)) != nullptr;
    }
    // Leaves pos on the stop character itself; callers test it or step over it.
    QByteArray wordUpTo(const char* stops) {
        const int start = pos;
        while (pos < L.size() && !stopsAt(L[pos], stops))
            ++pos;
        return L.mid(start, pos - start);
    }
    void skip(const char* chars) {
        while (pos < L.size() && stopsAt(L[pos], chars))
            ++pos;
    }
    void step() {
        if (pos < L.size()) ++pos;
    }
};

// A word of digits is its own code, another word is looked up by name, and an empty one gives -1.
// The limit on v is tested before the multiplication, so v stays far below the overflow of an int.
int commandCode(const QByteArray& word) {
    if (word.isEmpty()) return -1;
    int v = 0;
    bool digits = true;
    for (char c : word) {
        if (c < '0' || c > '9' || v > 100000) {
            digits = false;
            break;
        }
        v = v * 10 + (c - '0');
    }
    return digits ? v : zPelCommands::code(word.constData());
}

// The comparison is exact, so the keyword must already be in upper case. 0 means unknown.
int ctcpKind(const QByteArray& keyword) {
    static const struct {
        const char* word;
        int kind;
    } kinds[] = {{"ACTION", zPelMessage::Action},
                 {"PING", zPelMessage::Ping},
                 {"VERSION", zPelMessage::Version},
                 {"USERINFO", zPelMessage::UserInfo},
                 {"CLIENTINFO", zPelMessage::ClientInfo},
                 {"SOURCE", zPelMessage::Source},
                 {"FINGER", zPelMessage::Finger},
                 {"ERRMSG", zPelMessage::ErrMsg},
                 {"TIME", zPelMessage::Time}};
    for (const auto& k : kinds)
        if (keyword == k.word) return k.kind;
    return 0;
}

// The cast matters where char is signed: without it, bytes from 0x80 up would count as control
// characters and cut the keyword.
bool isKeywordEnd(char c) {
    return isWhite(c) || uchar(c) < 0x20;
}

// The CTCP segment starting at raw[pos] (after its 0x01); returns where the
// outer text goes on.
int parseMsgSpecial(const QByteArray& raw, int pos, const zPelParser::Sink& sink,
                    const zPelMessage& outer) {
    const int n = raw.size();
    // A 0x01 with nothing behind it but the line end opens no segment; the mark is dropped and the
    // outer text goes on.
    if (pos >= n || raw[pos] == '\n') return pos;
    int p = pos;
    while (p < n && !isKeywordEnd(raw[p]))
        ++p;
    const QByteArray keyword = raw.mid(pos, p - pos).toUpper();
    int kind = 0;
    // For SEND and CHAT, p moves past the second word, so ctcpRaw holds only the arguments. With
    // another second word p stays behind "DCC" and that word remains in ctcpRaw.
    if (keyword == "DCC") {
        int q = p;
        while (q < n && isWhite(raw[q]))
            ++q;
        const int start = q;
        while (q < n && !isKeywordEnd(raw[q]))
            ++q;
        const QByteArray sub = raw.mid(start, q - start).toUpper();
        if (sub == "SEND" || sub == "CHAT") {
            kind = sub == "SEND" ? zPelMessage::DccSend : zPelMessage::DccChat;
            p = q;
        } else {
            kind = zPelMessage::Dcc;
        }
    } else {
        kind = ctcpKind(keyword);
    }
    if (!kind) return pos; // not CTCP after all: the keyword is text
    // A segment that is never closed runs to the end of the text.
    const int close = raw.indexOf('\x01', p);
    const int stop = close < 0 ? n : close;
    // The copy takes sender, destination and command from the outer record. Its ctcpRaw stops
    // before the next 0x01, so the nested translate call finds no mark and returns at once instead
    // of recursing further.
    zPelMessage copy = outer;
    copy.msgStr.clear();
    copy.msgTyp = kind;
    copy.ctcpRaw = raw.mid(p, stop - p);
    copy.msgStr = zPelParser::translate(copy.ctcpRaw, &sink, &copy);
    sink(&copy);
    return close < 0 ? n : close + 1;
}
} // namespace

// Splitting depends on msg->rspCode, so the caller must set it first. Whatever lies outside the
// segments is collected and converted in one piece.
QByteArray zPelParser::translate(const QByteArray& text, const Sink* sink, zPelMessage* msg) {
    const bool ctcp =
        sink && *sink && msg &&
        (msg->rspCode == zPelCommands::PRIVMSG || msg->rspCode == zPelCommands::NOTICE);
    if (!ctcp || !text.contains('\x01')) return translateAttributes(decodeReceived(text));
    QByteArray outer;
    for (int i = 0; i < text.size();) {
        if (text[i] == '\x01') {
            i = parseMsgSpecial(text, i + 1, *sink, *msg);
            continue;
        }
        outer += text[i++];
    }
    return translateAttributes(decodeReceived(outer));
}

// Traced for ":bob!b@h PRIVMSG #c :hi\n": srcNick "bob", srcAddr "b@h", rspStr "PRIVMSG", dstStr
// "#c", text "hi\n". A sender without "!" goes to srcAddr whole and leaves srcNick empty.
void zPelParser::parseLine(const QByteArray& L) {
    zPelMessage msg;
    msg.rawMsg = L;
    msg.rspCode = -1;
    Scan s{L};
    const bool prefix = L.startsWith(':');
    if (!prefix) {
        msg.rspStr = s.wordUpTo("! \n");
        msg.rspCode = commandCode(msg.rspStr);
    }
    s.step();
    QByteArray word = s.wordUpTo("! ");
    if (s.pos < L.size() && L[s.pos] == '!') {
        msg.srcNick = word;
        s.step();
        msg.srcAddr = s.wordUpTo(" ");
    } else {
        msg.srcAddr = word;
    }
    // A line without prefix had its command at the start: an unknown one
    // keeps its word.
    if (prefix) {
        s.step();
        msg.rspStr = s.wordUpTo(" \n");
        msg.rspCode = commandCode(msg.rspStr);
    }
    if (msg.rspCode == zPelCommands::QUIT) {
        // The whole reason is the text; no destination takes its first word.
    } else if (msg.rspCode >= 300 && msg.rspCode <= 369) {
        // The first parameter of these replies is passed over and the next becomes the
        // destination. ":srv 352 me #c u host" gives dstStr "#c" and text "u host"; with "*" in
        // place of "#c" the star is skipped, dstStr is "u" and the text starts at the host.
        // zPelPeopleEntry picks its WHO columns by this difference.
        s.step();
        s.wordUpTo(": ");
        s.skip(" \t:=*@");
        msg.dstStr = s.wordUpTo(": \r\n");
    } else {
        s.skip(" :=");
        msg.dstStr = s.wordUpTo(": \r\n");
    }
    s.skip(" \t");
    // Only one colon is taken off, so a text of "::)" arrives as ":)".
    if (s.pos < L.size() && L[s.pos] == ':') {
        s.step();
        s.skip(" \t");
    }
    msg.msgTyp = zPelMessage::Plain;
    // A line whose parameters end without text has no text: its line end is
    // not the message.
    QByteArray text = L.mid(s.pos);
    if (std::all_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }))
        text.clear();
    // msg must be complete but for its text by now, because the CTCP records are copied from it.
    const QByteArray translated = translate(text, &records_, &msg);
    // A message that was nothing but CTCP leaves no more than its line end; its segments have
    // already gone out, so no empty record follows them.
    if ((msg.rspCode == zPelCommands::PRIVMSG || msg.rspCode == zPelCommands::NOTICE) &&
        translated.size() < 2)
        return;
    msg.msgStr = translated;
    if (records_) records_(&msg);
}

// A destination "#c" with the text "hi" gives the command followed by " #c :hi". Without a
// destination the text follows the command as it stands, with no colon added. A code without a
// name is written as its number.
QByteArray zPelParser::formatLine(const zPelMessage& msg) {
    QByteArray line = zPelCommands::name(msg.rspCode);
    if (line.isEmpty()) line = QByteArray::number(msg.rspCode);
    line += ' ';
    if (!msg.dstStr.isEmpty()) {
        line += msg.dstStr;
        if (!msg.msgStr.isEmpty()) line += " :";
    }
    line += msg.msgStr;
    line += '\n';
    return line;
}
