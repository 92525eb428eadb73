// Pending-request dispatch (see zPelMsgDispatch.h).
#include "zPelMsgDispatch.h"

#include <QDateTime>

#include <cstring>

#include "zPelCommands.h"
#include "zPelSocket.h"

namespace {
// Matches numeric replies to the requests that caused them. A request whose command waits for
// replies is kept in a list; it goes out at once if there is a sender and no other request of its
// command is on the wire, and waits otherwise. A reply goes to the first sent entry it fits, which
// emits it to the asker. A final reply or an error removes the entry and lets a waiting one go.
// There is no timer: overdue requests are dropped when the next request or reply comes in.
struct CommandRow {
    const char* command;
    // Unused places are zero, and zPelMsgDispatchEntry::is() stops at the first zero, so a row may
    // hold at most 11 codes. STATS uses all 11.
    int codes[12];
};
// AWAY waits for 305 or 306; MODE's 324 and 368 both end it.
const CommandRow commands[] = {
    {"OPER", {381}},
    {"MODE", {324, 368}},
    {"TOPIC", {332, 331}},
    {"NAMES", {353, 366}},
    {"LIST", {322, 321, 323}},
    {"INVITE", {341, 301}},
    {"VERSION", {351}},
    {"STATS", {213, 215, 217, 211, 244, 214, 216, 241, 242, 243, 219}},
    {"LINKS", {364, 365}},
    {"TIME", {391}},
    {"TRACE", {201, 203, 205, 233, 209, 202, 204, 206, 208}},
    {"ADMIN", {255, 257, 256, 258}},
    {"INFO", {371, 374}},
    {"PRIVMSG", {301}},
    {"NOTICE", {301}},
    {"WHO", {352, 315}},
    {"WHOIS", {311, 319, 301, 317, 318, 312, 313}},
    {"WHOWAS", {314, 369, 312}},
    {"AWAY", {305, 306}},
    {"REHASH", {382}},
    {"SUMMONING", {342}},
    {"USERS", {392, 395, 393}},
    {"ISON", {303}},
    {"MAP", {5, 7}},
};
// These are positions in the table above, counted from 0, so a row added or removed before PRIVMSG
// must shift them too.
constexpr int passThroughFirst = 13, passThroughLast = 14; // PRIVMSG, NOTICE

struct ReplyRow {
    int code;
    // True when the reply ends its request. In a NAMES exchange 353 may come many times and keeps
    // the entry, while 366 removes it.
    bool final;
};
const ReplyRow replies[] = {
    {303, false},
    {301, false},
    {311, false},
    {312, false},
    {313, false},
    {317, false},
    {319, false},
    {314, false},
    {318, true},
    {369, true},
    {321, false},
    {322, false},
    {323, true},
    {331, true},
    {332, true},
    {341, true},
    {342, true},
    {351, false},
    {352, false},
    {315, true},
    {353, false},
    {366, true},
    {364, false},
    {365, true},
    {367, false},
    {368, true},
    {371, false},
    {374, true},
    {375, false},
    {372, false},
    {376, true},
    {381, true},
    {382, true},
    {391, true},
    {392, false},
    {393, false},
    {394, true},
    {395, false},
    {200, false},
    {201, false},
    {202, false},
    {203, false},
    {204, false},
    {205, false},
    {206, false},
    {208, false},
    {261, false},
    {211, false},
    {212, false},
    {213, false},
    {215, false},
    {216, false},
    {218, false},
    {219, true},
    {241, false},
    {242, false},
    {243, false},
    {244, false},
    {221, false},
    {251, false},
    {252, false},
    {253, false},
    {254, false},
    {255, false},
    {256, false},
    {257, false},
    {258, false},
    {5, false},
    {7, true},
    // So that MODE and AWAY requests end.
    {324, true},
    {305, true},
    {306, true},
};

const ReplyRow* replyRow(int code) {
    for (const ReplyRow& r : replies)
        if (r.code == code) return &r;
    return nullptr;
}

int commandRow(const zPelMessage& m) {
    const char* word = zPelCommands::name(m.rspCode);
    for (int i = 0; i < int(sizeof commands / sizeof commands[0]); ++i)
        if (std::strcmp(commands[i].command, word) == 0) return i;
    return -1;
}

bool isError(int code) {
    return code >= 400 && code <= 599;
}

// The error replies each remembered command can get (RFC 1459, with the
// codes servers add), so that an error for a line that left no entry, a
// PRIVMSG to a gone nick say, cancels nothing.
struct ErrorRow {
    const char* command;
    // MODE fills all twelve places, so there is no closing zero to stop at; commandGets() walks
    // the whole array instead. The zeros in shorter rows match nothing, as it is asked only about
    // codes from 400 to 599.
    int codes[12];
};
const ErrorRow commandErrors[] = {
    {"OPER", {461, 464, 491}},
    {"MODE", {401, 403, 441, 442, 461, 467, 472, 477, 478, 482, 501, 502}},
    {"TOPIC", {403, 442, 461, 477, 482}},
    {"NAMES", {402, 403, 416}},
    {"LIST", {402, 416}},
    {"INVITE", {401, 403, 442, 443, 461, 482}},
    {"VERSION", {402}},
    {"STATS", {402, 481}},
    {"LINKS", {402}},
    {"TIME", {402}},
    {"TRACE", {401, 402}},
    {"ADMIN", {402}},
    {"INFO", {402}},
    {"WHO", {402, 403, 416}},
    {"WHOIS", {401, 402, 431}},
    {"WHOWAS", {406, 431}},
    {"REHASH", {481}},
    {"SUMMONING", {402, 424, 444, 445}},
    {"USERS", {402, 424, 446}},
    {"ISON", {461}},
};
// Errors that name no target (a privilege or a server-wide refusal).
bool untargeted(int code) {
    return code == 424 || code == 445 || code == 446 || code == 464 || code == 481 || code == 491;
}

bool commandGets(const char* command, int code) {
    for (const ErrorRow& r : commandErrors)
        if (std::strcmp(r.command, command) == 0)
            for (int c : r.codes)
                if (c == code) return true;
    return false;
}

// Upper-cased so that names compare without regard to case: " #qt key" gives "#QT".
QByteArray firstWord(const QByteArray& s) {
    const QByteArray t = s.trimmed();
    const int blank = t.indexOf(' ');
    return (blank < 0 ? t : t.left(blank)).toUpper();
}

// What a request is about: a channel or nick, upper-cased; empty for none.
QByteArray requestTarget(const zPelMessage& m) {
    return firstWord(m.dstStr.isEmpty() ? m.msgStr : m.dstStr);
}

// An error reply names what it refuses first, after the user's own nick
// (which the parser puts into dstStr): "482 me #c :You're not ...".
QByteArray errorTarget(const zPelMessage& m) {
    QByteArray w = firstWord(m.msgStr);
    // A leading colon starts the free text, so this error names no target.
    if (w.startsWith(':')) w.clear();
    return w;
}

// For "482 me #c :..." the target is "#C". A pending TOPIC for "#c" can get 482 and has the same
// target, so it is answered; a TOPIC for "#d" is not and stays pending.
bool errorAnswers(const zPelMessage& error, const zPelMessage& request) {
    const char* command = zPelCommands::name(request.rspCode);
    const QByteArray target = errorTarget(error);
    // 421 (unknown command) and 461 (too few parameters) name the command.
    if (!target.isEmpty() && target == QByteArray(command).toUpper()) return true;
    if (!commandGets(command, error.rspCode)) return false;
    if (untargeted(error.rspCode)) return true;
    // A reply that names nothing is taken by its command alone.
    const QByteArray wanted = requestTarget(request);
    return wanted.isEmpty() || target.isEmpty() || target == wanted;
}

// NAMES replies name their channel: a list for another channel is no
// answer to this request, whatever else is on the wire.
bool namesFor(const zPelMessage& reply, const zPelMessage& request) {
    if (reply.rspCode != 353 && reply.rspCode != 366) return true;
    const QByteArray wanted = requestTarget(request);
    // A request for no particular channel accepts any list, and a reply without a channel fits any
    // request.
    return wanted.isEmpty() || reply.dstStr.isEmpty() || wanted == reply.dstStr.toUpper();
}
} // namespace

bool zPelMsgDispatchEntry::is(const zPelMessage* msg) const {
    for (const int* c = replyCodes; c && *c; ++c)
        if (*c == msg->rspCode) return true;
    return false;
}

zPelMsgDispatch::zPelMsgDispatch() : clock_([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

zPelMsgDispatch& zPelMsgDispatch::instance() {
    static zPelMsgDispatch dispatch;
    return dispatch;
}

void zPelMsgDispatch::setSocket(zPelSocket* socket) {
    // Set before setSender(), which may send waiting requests through this socket at once. The
    // pointer turns null if the socket is deleted; records are then dropped by the lambda, though
    // connected() stays true until the sender is cleared.
    socket_ = socket;
    if (socket)
        setSender([this](zPelMessage* m) {
            if (socket_) socket_->sendIrcServerMessage(m);
        });
    else
        setSender(nullptr);
}

// Clearing the sender forgets every entry, sent or waiting, without telling the askers. Requests
// dispatched afterwards are remembered again and go out when a new sender is set.
void zPelMsgDispatch::setSender(Sender sender) {
    sender_ = std::move(sender);
    if (!sender_) {
        list_.clear();
        return;
    }
    // Requests that waited for a connection go out now, the first of each
    // command.
    for (auto& e : list_)
        if (!e->sent && !anySent(e->request.rspCode)) send(*e);
}

bool zPelMsgDispatch::anySent(int rspCode) const {
    for (const auto& e : list_)
        if (e->sent && e->request.rspCode == rspCode) return true;
    return false;
}

// The entry is marked before the sender runs, so a request made from inside it already finds the
// command busy. The sender gets a copy, which keeps the stored request intact for matching
// replies.
void zPelMsgDispatch::send(zPelMsgDispatchEntry& e) {
    e.sent = true;
    e.sentAt = clock_();
    zPelMessage copy = e.request;
    sender_(&copy);
}

void zPelMsgDispatch::releaseNext() {
    if (!sender_) return;
    for (auto& e : list_)
        if (!e->sent && !anySent(e->request.rspCode)) {
            send(*e);
            return;
        }
}

// Only sent entries age; a waiting one starts its time when it goes out. The receiver of a dropped
// request gets no signal.
void zPelMsgDispatch::dropStale() {
    const qint64 now = clock_();
    bool dropped = false;
    for (auto it = list_.begin(); it != list_.end();) {
        if ((*it)->sent && now - (*it)->sentAt >= requestTimeout) {
            it = list_.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    // Several commands may have become free at once and releaseNext() sends one request per call,
    // so it is called once for each entry left, the most that could be waiting.
    if (dropped)
        for (size_t i = 0; i < list_.size(); ++i)
            releaseNext();
}

int zPelMsgDispatch::dispatchMsg(QObject* receiver, const char* slot, zPelMessage* msg) {
    if (msg) lastForeground_ = clock_();
    return dispatch(receiver, slot, msg);
}

// Both gaps must have passed. After a user line at 10000 ms, a background request at 11500 is
// refused; at 12000 it may go, if the last background one was at 10000 or earlier.
bool zPelMsgDispatch::backgroundReady() const {
    const qint64 now = clock_();
    return now - lastForeground_ >= backgroundGap && now - lastBackground_ >= backgroundGap;
}

// Goes to dispatch() directly, so that it does not count as user activity. True means the request
// was accepted; it may still wait behind another of its command or for a connection.
bool zPelMsgDispatch::dispatchBackground(QObject* receiver, const char* slot, zPelMessage* msg) {
    if (!msg || !backgroundReady()) return false;
    lastBackground_ = clock_();
    dispatch(receiver, slot, msg);
    return true;
}

int zPelMsgDispatch::dispatch(QObject* receiver, const char* slot, zPelMessage* msg) {
    if (!msg) return -1;
    // Done first, so that an overdue request of the same command does not hold this one back.
    dropStale();
    auto entry = std::make_unique<zPelMsgDispatchEntry>();
    entry->request = *msg;
    entry->receiver = receiver;
    entry->slot = slot;
    const int row = commandRow(*msg);
    int accepted = row < 0 ? -1 : (row >= passThroughFirst && row <= passThroughLast ? 0 : 1);
    // A MODE that changes modes and a TOPIC that sets one get no reply of
    // their own to wait for.
    if (accepted == 1 && ((msg->rspCode == zPelCommands::MODE && msg->dstStr.contains(' ')) ||
                          (msg->rspCode == zPelCommands::TOPIC && !msg->msgStr.isEmpty())))
        accepted = 0;
    if (accepted != 1) {
        // A record that is not remembered goes out at once or, without a sender, not at all; it is
        // not kept for later.
        if (sender_) send(*entry);
        return accepted;
    }
    entry->replyCodes = commands[row].codes;
    // Without a receiver the entry is still remembered, because it holds its command's turn on the
    // wire.
    if (receiver && slot)
        QObject::connect(entry.get(), SIGNAL(gotResponse(zPelMessage*)), receiver, slot);
    // Taken before the move, which leaves the pointer empty; the object itself stays where it is.
    zPelMsgDispatchEntry& e = *entry;
    const bool busy = anySent(msg->rspCode);
    list_.push_back(std::move(entry));
    if (sender_ && !busy) send(e);
    return accepted;
}

bool zPelMsgDispatch::proccessResponse(zPelMessage* msg) {
    if (!msg) return false;
    dropStale();
    if (isError(msg->rspCode)) {
        for (auto it = list_.begin(); it != list_.end(); ++it)
            if ((*it)->sent && errorAnswers(*msg, (*it)->request)) {
                // The asker hears of its error too.
                emit(*it)->gotResponse(msg);
                // One error ends one request, the oldest it fits. The loop must stop here, as the
                // iterator is no longer valid.
                list_.erase(it);
                releaseNext();
                break;
            }
        // False even when an asker was told of the error.
        return false;
    }
    // The list is in order of dispatch, so a code shared by several commands, such as 301 for
    // INVITE and WHOIS, goes to the oldest one on the wire.
    for (auto it = list_.begin(); it != list_.end(); ++it) {
        zPelMsgDispatchEntry& e = **it;
        if (!e.sent || !e.is(msg) || !namesFor(*msg, e.request)) continue;
        // Read before the signal, since the slot may delete the receiver, and before the erase,
        // after which e must not be used.
        const bool hadReceiver = !e.receiver.isNull() && !e.slot.isEmpty();
        const ReplyRow* r = replyRow(msg->rspCode);
        if (r) {
            emit e.gotResponse(msg);
            if (r->final) {
                list_.erase(it);
                releaseNext();
            }
        }
        return hadReceiver;
    }
    return false;
}
