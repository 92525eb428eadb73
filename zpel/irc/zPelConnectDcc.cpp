// The main window's DCC side: offering chats and files to a nick once a
// DCC window listens, putting received offers to the user (after refusing
// the ones that would connect somewhere unsafe or name an unsafe file), and
// carrying out the user's answer.
#include "zPelConnect.h"

#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "xFileDialog.h"
#include "xMessageBox.h"
#include "xResources.h"
#include "zPelCommands.h"
#include "zPelDccChatFrame.h"
#include "zPelDccFile.h"
#include "zPelDccOffer.h"
#include "zPelDccQuery.h"
#include "zPelNickActionQuery.h"

namespace {
// Copies the text at once, since strerror may reuse its buffer on the next call.
QByteArray errorText(int e) {
    return QByteArray(std::strerror(e));
}

void error(const QByteArray& text) {
    xMessageBox::message("Error", text.constData());
}

// Builds a file dialog that starts in the directory named by a resource. With no resource database
// or no such entry it starts in "~/"; either way the value goes through expandHome first.
std::unique_ptr<xFileDialog> fileDialog(const xWidgetResInfo* path, const char* name,
                                        const char* className, const char* caption,
                                        bool mustExist) {
    xResources* db = xResources::instance();
    const char* v = db ? db->get(path, name, className) : nullptr;
    const QByteArray dir = zPelDccOffer::expandHome(QByteArray(v ? v : "~/"));
    auto d = std::make_unique<xFileDialog>(path, dir.constData(), nullptr, nullptr, nullptr,
                                           nullptr, mustExist, true);
    d->setWindowTitle(caption);
    return d;
}
} // namespace

xFileDialog* zPelConnect::receiveDialog() {
    if (!receiveDialog_)
        receiveDialog_ =
            fileDialog(&mainPath_, "dcc.dirsave", "DCC.DirSave", "zPel- Dcc File Receive", false);
    return receiveDialog_.get();
}

xFileDialog* zPelConnect::sendDialog() {
    if (!sendDialog_)
        sendDialog_ =
            fileDialog(&mainPath_, "dcc.diropen", "DCC.DirOpen", "zPel- Dcc File Send", true);
    return sendDialog_.get();
}

// Gives this end of the server connection, in network byte order as sockaddr_in keeps it. Without
// a socket it returns false and leaves *out alone, so callers must test the result before using
// the address.
bool zPelConnect::localAddress(in_addr* out) {
    if (!socket_) return false;
    sockaddr_in name{};
    socket_->socketName(&name);
    *out = name.sin_addr;
    return true;
}

// Sends the readable notice first and the CTCP offer second, both to the same nick. One local
// record serves for both, and msgOut passes its address, so a receiver must take what it needs
// before the emit returns.
void zPelConnect::sendOffer(const QByteArray& nick, const QByteArray& notice,
                            const QByteArray& offer) {
    zPelMessage m;
    m.rspCode = zPelCommands::NOTICE;
    m.dstStr = nick;
    m.msgStr = notice;
    putString((notice + "\n").constData());
    emit msgOut(&m);
    m.rspCode = zPelCommands::PRIVMSG;
    m.msgStr = offer;
    // Shown without the CTCP framing bytes, which the text window would
    // draw as boxes.
    QByteArray shown = offer;
    shown.replace('\x01', QByteArray());
    putString(("*** " + shown + " to " + nick + "\n").constData());
    emit msgOut(&m);
}

// Opens a listening chat window for the nick. The offer itself is sent by initiateDCCChat, when
// the window signals that it is ready.
void zPelConnect::offerDccChat(const QByteArray& nick) {
    in_addr local{};
    // The window listens on the address the offer advertises, which only
    // the server connection knows.
    if (!localAddress(&local)) {
        error("Not Connected to a Server");
        return;
    }
    auto* w = new zPelDccChatFrame(&dialogPath_, nullptr, nick.constData());
    // Connected before accept, so a signal sent while accept runs is not lost.
    connect(w, &zPelDccChatFrame::initiateDCCChat, this, &zPelConnect::initiateDCCChat);
    if (const int e = w->accept(local)) {
        error("Error Accepting Connection from " + nick + ":" + errorText(e));
        // The window is cut off from this object before it is deleted, so nothing it emits on its
        // way out arrives here.
        disconnect(w, nullptr, this, nullptr);
        delete w;
        return;
    }
    linkNickAction(w);
    w->show();
}

// Asks for the address again, because the server connection may have ended since the window was
// made.
void zPelConnect::initiateDCCChat(zPelDccChatFrame* w) {
    in_addr local{};
    if (!w || !localAddress(&local)) {
        error("Not Connected to a Server");
        return;
    }
    // The offer takes host order numbers. The network bytes 1, 2, 3, 4 become 0x01020304, which is
    // 16909060, whatever the machine's own byte order.
    const std::uint32_t addr = ntohl(local.s_addr);
    sendOffer(w->peer(), zPelDccOffer::chatNotice(addr),
              zPelDccOffer::chatOffer(addr, ntohs(w->socketName().sin_port)));
}

void zPelConnect::offerDccFile(const QByteArray& nick) {
    xFileDialog* d = sendDialog();
    if (d->exec(nullptr) != 1) return;
    sendFile(nick, d->selectedFile());
}

// Opens the file before it looks at the connection or builds a window, so an unreadable file costs
// only an error box. The offer follows later from initiateDCCFile.
void zPelConnect::sendFile(const QByteArray& nick, const QByteArray& path) {
    auto file = std::make_unique<zPelDccSender>();
    if (const int e = file->open(path)) {
        struct stat st {};
        // EINVAL alone does not prove an empty file. The path must also be a regular file before
        // the message speaks of its length; a directory gets the system's error text instead.
        if (e == EINVAL && ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode))
            error("File is 0 length");
        else
            error("Error opening file " + zPelDccOffer::shownName(path) + ":" + errorText(e));
        return;
    }
    in_addr local{};
    if (!localAddress(&local)) {
        error("Not Connected to a Server");
        return;
    }
    auto* w = new zPelDccFile(&dialogPath_, path.constData(), nullptr, nick.constData());
    connect(w, &zPelDccFile::initiateDCCFile, this, &zPelConnect::initiateDCCFile);
    // The opened sender goes to the window here, so file must not be used afterwards, even when
    // accept fails.
    if (const int e = w->accept(std::move(file), local)) {
        error("Error making connection:" + errorText(e));
        disconnect(w, nullptr, this, nullptr);
        delete w;
        return;
    }
    w->show();
}

void zPelConnect::initiateDCCFile(zPelDccFile* w) {
    // A second for the peer's client to take the announcement first; the
    // event loop goes on meanwhile, and a window stopped in that second
    // gets no offer.
    QPointer<zPelDccFile> alive(w);
    // With this as context object, the timer call is dropped if the main window is destroyed
    // first. The QPointer does the same duty for the transfer window, turning null when that is
    // deleted.
    QTimer::singleShot(1000, this, [this, alive] {
        in_addr local{};
        if (!alive) return;
        // Looked up when the timer fires and not before, as the server connection can end during
        // the wait.
        if (!localAddress(&local)) {
            error("Not Connected to a Server");
            return;
        }
        const std::uint32_t addr = ntohl(local.s_addr);
        const unsigned port = ntohs(alive->socketName().sin_port);
        // The peer is told the name from offeredName, not the local path the file was opened with.
        sendOffer(alive->peer(), zPelDccOffer::fileNotice(addr, port),
                  zPelDccOffer::fileOffer(zPelDccOffer::offeredName(alive->fileName()), addr, port,
                                          alive->fileSize()));
    });
}

// Returns true on both paths, so doSpecial reports the offer as handled and no message query opens
// for it. The user's answer comes back later through the query's done signal to dccChatHandler.
bool zPelConnect::dccOffer(zPelMessage* msg) {
    const bool file = msg->msgTyp == zPelMessage::DccSend;
    const QByteArray why = zPelDccOffer::refusal(*msg);
    // An empty reason means there is no objection; any text is shown in the main window and ends
    // the offer without a question.
    if (!why.isEmpty()) {
        putString(("*** DCC " + QByteArray(file ? "SEND" : "CHAT") + " from " + msg->srcNick +
                   " refused: " + why + "\n")
                      .constData());
        return true;
    }
    auto* q = new zPelDccQuery(&dialogPath_, nullptr, nullptr, true);
    connect(q, &zPelDccQuery::done, this, &zPelConnect::dccChatHandler);
    q->setupQuery(zPelDccOffer::queryKind(*msg), msg, zPelDccOffer::queryTarget(*msg));
    return true;
}

void zPelConnect::dccChatHandler(zPelMessage* m) {
    if (!m) return;
    if (m->rspCode == 2) {
        if (zPelMessageFrame* f = makeNewMsgFrame(m->srcNick.constData())) f->show();
        return;
    }
    if (m->rspCode != 1) return;
    if (m->msgTyp == zPelMessage::DccChat) {
        auto* w = new zPelDccChatFrame(&dialogPath_, nullptr, m->srcNick.constData());
        w->connectTo(zPelDccOffer::readChatOffer(zPelDccOffer::params(*m)).constData());
        linkNickAction(w);
        w->show();
        return;
    }
    if (m->msgTyp != zPelMessage::DccSend) return;
    // The record lives only while the question's signal runs; the modal
    // dialog below outlasts it.
    const zPelMessage offer = *m;
    const QByteArray name = zPelDccOffer::safeFileName(
        zPelDccOffer::readFileOffer(zPelDccOffer::params(offer)).name, nullptr);
    if (name.isEmpty()) return;
    xFileDialog* d = receiveDialog();
    if (d->exec(name.constData()) != 1) return;
    receiveFile(&offer, d->selectedFile());
}

// Opens the target file, asks before it replaces an existing one, and then connects to the sender.
// No connection is made until the file is open.
void zPelConnect::receiveFile(const zPelMessage* offer, const QByteArray& path) {
    const zPelDccOffer::FileOffer o = zPelDccOffer::readFileOffer(zPelDccOffer::params(*offer));
    // Splits the path at its last slash. "/tmp/a.txt" has it at 4 and gives "/tmp" and "a.txt";
    // "/a.txt" has it at 0 and gives "/" and "a.txt"; plain "a.txt" gives -1, hence "." and the
    // whole name.
    const int slash = path.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : path.left(slash);
    const QByteArray base = path.mid(slash + 1);
    auto file = std::make_unique<zPelDccReceiver>();
    // The first try passes false for replacing, so the open itself reports an existing file as
    // EEXIST and no separate check is needed beforehand.
    int e = file->open(dir, base, false, o.size);
    if (e == EEXIST) {
        xMessageBox ask(
            "Replace File",
            ("File " + zPelDccOffer::shownName(path) + " exists.\nReplace it?").constData());
        ask.buttonRow()->addButton("No", 0);
        // The box answers 1 to any button of its own; here the id counts.
        disconnect(ask.buttonRow(), &xPshBtnFrame::clicked, &ask, nullptr);
        connect(ask.buttonRow(), &xPshBtnFrame::clicked, &ask, [&ask](int id) { ask.done(id); });
        ask.initFrame(nullptr);
        if (ask.exec() != 1) return;
        // A failure of this second open falls through to the same error report as the first.
        e = file->open(dir, base, true, o.size);
    }
    if (e) {
        error("Error Opening file " + zPelDccOffer::shownName(path) + ":" + errorText(e));
        return;
    }
    // The window is given the name from the offer, which may differ from the name the user saved
    // it under.
    auto* w =
        new zPelDccFile(&dialogPath_, o.name.constData(), nullptr, offer->srcNick.constData());
    w->connectTo(o.netAddr.constData(), std::move(file));
    w->show();
}
