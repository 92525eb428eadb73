// The main window's controller side: choosing a server, connecting,
// registering, answering server pings, nickname recovery and quitting.
#include "zPelConnect.h"

#include <QApplication>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include "xChannelQuery.h"
#include "xDefaults.h"
#include "xMessageBox.h"
#include "xServerQuery.h"
#include "zPelCommands.h"
#include "zPelDialogs.h"
#include "zPelErrorBox.h"
#include "zPelLineEditQuery.h"
#include "zPelMsgDispatch.h"
#include "zPelNickQuery.h"

namespace {
// The USER line's host field when the mail address gives none.
QByteArray placeholderHost() {
    // Zero-filled, with one byte held back from the call, so the name is terminated even when it
    // is cut short.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    return name;
}

// A missing defaults object and a missing entry both give an empty array, which callers treat as
// not set.
QByteArray defaultValue(const char* tag) {
    xDefaults* d = xDefaults::instance();
    QByteArray out;
    if (!d || !d->get(QByteArray(tag), out, true)) return {};
    return out;
}
} // namespace

void zPelConnect::sendLine(const QByteArray& line) {
    // Reaches the socket through the connection made in link(), so lines must be sent before
    // unlink(). Callers supply the line end themselves.
    emit textOut(line.constData());
}

void zPelConnect::link(zPelSocket* s) {
    connect(s, &xSocketTCP::socketClosed, this, &zPelConnect::socketClosed);
    connect(s, &zPelSocket::ircServerMessage, this, &zPelConnect::recvMessage);
    // Naming this as the context lets the disconnect in unlink() drop the lambda along with the
    // other slots.
    connect(s, &zPelSocket::statusNote, this,
            [this](const QByteArray& note) { putString(note.constData()); });
    connect(this, &zPelConnect::textOut, s,
            static_cast<void (xSocketTCP::*)(const char*)>(&xSocketTCP::sendToSocket));
    connect(this, &zPelConnect::msgOut, s, &zPelSocket::sendIrcServerMessage);
    if (parts_.channels)
        connect(parts_.channels, &xChannelQuery::ircMessageOut, s,
                &zPelSocket::sendIrcServerMessage);
    connect(socketDialog_.get(), &xSocketDialog::stopConnection, this,
            &zPelConnect::stopConnection);
}

// Must undo everything link() made. The channel dialog and the socket dialog outlive a socket, so
// a connection left on the latter would run stopConnection twice after the next link().
void zPelConnect::unlink(zPelSocket* s) {
    disconnect(s, nullptr, this, nullptr);
    disconnect(this, nullptr, s, nullptr);
    if (parts_.channels) disconnect(parts_.channels, nullptr, s, nullptr);
    disconnect(socketDialog_.get(), &xSocketDialog::stopConnection, this,
               &zPelConnect::stopConnection);
}

// No connection remains: the dispatcher holds what it would send.
void zPelConnect::dropConnection() {
    if (socket_) {
        unlink(socket_);
        // Deferred because this can run inside the socket's own socketClosed signal, where
        // deleting the sender at once would pull it from under the emit.
        socket_->deleteLater();
        socket_ = nullptr;
    }
    zPelMsgDispatch::instance().setSocket(nullptr);
    setCaption();
}

void zPelConnect::setCaption() {
    QByteArray caption = "zPel- " + zPelDialogs::currentNick();
    if (!socket_) caption += " (not connected)";
    setWindowTitle(QString::fromUtf8(caption));
}

void zPelConnect::newServer() {
    if (!parts_.servers) return;
    // Comes round again only when the socket reports an error from its constructor, so the user
    // can pick another server.
    for (;;) {
        const int result = parts_.servers->exec();
        // Cancelling leaves the present connection untouched.
        if (result == 0) return;
        stopPolling();
        if (socket_) {
            // Has to go before unlink(), which cuts the signal that carries it.
            sendLine("QUIT :Changing Servers\n");
            // The old connection goes once its QUIT is out or it closed.
            zPelSocket* old = socket_;
            unlink(old);
            socket_ = nullptr;
            old->off();
            connect(old, &xSocketTCP::socketClosed, old, &QObject::deleteLater);
            // Whichever comes first, the close or five seconds, deletes the old socket. It is also
            // the timer's context, so a timer left over after the deletion does nothing.
            QTimer::singleShot(5000, old, &QObject::deleteLater);
        }
        zPelMsgDispatch::instance().setSocket(nullptr);
        // Any other non-zero result only disconnects.
        if (result != 1) return;
        const QByteArray host = parts_.servers->server(), port = parts_.servers->port();
        int error = 0;
        auto* s = new zPelSocket(&dialogPath_, this, host.constData(), port.constData(),
                                 socketDialog_.get(), SLOT(connStatus(int)),
                                 SLOT(connectMessage(const char*)), &error);
        if (error) {
            delete s;
            continue;
        }
        socket_ = s;
        link(s);
        return;
    }
}

void zPelConnect::connStatus(int status) {
    if (status == 0)
        goodConnection(0);
    else
        failedConnection(status);
}

void zPelConnect::goodConnection(int) {
    if (!socket_) return;
    socketDialog_->connected("Connected: Waiting Response from Host");
    const QByteArray nick = zPelDialogs::currentNick();
    sendLine("NICK " + nick + "\n");
    // The stored real name wins over fullName_, the fallback.
    QByteArray full = defaultValue("REALNAME");
    if (full.isEmpty()) full = fullName_;
    QByteArray user = login_, host = placeholderHost();
    const QByteArray mail = defaultValue("EMAIL_ADDR");
    if (!mail.isEmpty()) {
        // "ann@box" gives user "ann" and host "box"; a plain "ann" keeps this machine's host name.
        const int at = mail.indexOf('@');
        user = at < 0 ? mail : mail.left(at);
        if (at >= 0) host = mail.mid(at + 1);
        // A server drops a USER line without a user name: "@host" or "@@@"
        // would end the connection without a word.
        if (user.isEmpty()) user = login_;
        if (host.isEmpty()) host = placeholderHost();
    }
    sendLine("USER " + user + " " + host + " " + parts_.servers->server() + " :" + full + "\n");
    // Channel windows stay open across a lost connection, so their channels are joined again here.
    // Windows whose name does not start with # are passed over.
    for (zPelMessageFrame* f = head_; f; f = f->next())
        if (f->name().startsWith('#')) sendLine("JOIN " + f->name() + "\n");
    setCaption();
    // Set last, so that whatever the dispatcher held goes out behind the NICK, USER and JOIN
    // lines.
    zPelMsgDispatch::instance().setSocket(socket_);
}

void zPelConnect::failedConnection(int error) {
    socketDialog_->hide();
    stopPolling();
    dropConnection();
    // The status is an errno value, turned into text here.
    putString(("[B]***Connection Failed: " + QByteArray(std::strerror(error)) + "\n").constData());
}

void zPelConnect::stopConnection() {
    stopPolling();
    // The attempt is stopped while socket_ is still set; dropConnection() clears the pointer.
    if (socket_) socket_->stopConnect();
    dropConnection();
}

void zPelConnect::socketClosed() {
    stopPolling();
    dropConnection();
    // Set by quitIrc(), which leaves the program running until the server side has closed. Any
    // other close is announced in the text area.
    if (quitting_) {
        QApplication::quit();
        return;
    }
    QApplication::beep();
    putString("[B]***Connection Closed!!\n");
}

void zPelConnect::quitIrc() {
    zPelLineEditQuery* q = zPelDialogs::instance().quitQuery;
    // Cancelling the dialog cancels quitting; without a dialog the QUIT goes out with an empty
    // reason.
    if (q && q->exec() == 0) return;
    if (!socket_) {
        // With no connection there is no socketClosed to wait for, so the program ends at once.
        QApplication::quit();
        return;
    }
    sendLine(QByteArray("QUIT :") + (q ? q->text() : "") + "\n");
    socket_->off();
    quitting_ = true;
}

void zPelConnect::forceNick() {
    zPelNickQuery* q = zPelDialogs::instance().nickQuery;
    if (!q) return;
    for (;;) {
        // The result is ignored on purpose of the loop: cancelling does not get out, only a
        // non-empty nick does.
        q->exec();
        if (q->nick() && *q->nick()) break;
        xMessageBox::message("Error", "You must choose a NickName");
    }
    chosenNick_ = q->nick();
    sendLine("NICK " + chosenNick_ + "\n");
}

void zPelConnect::newNick() {
    zPelNickQuery* q = zPelDialogs::instance().nickQuery;
    if (!q) return;
    for (;;) {
        if (q->exec() != 0) break;
        // Cancelling is accepted once a nick has been chosen before; otherwise the question is put
        // again.
        if (!chosenNick_.isEmpty()) {
            setCaption();
            return;
        }
        xMessageBox::message("Error", "You must choose a NickName");
    }
    chosenNick_ = q->nick();
    sendLine("NICK " + chosenNick_ + "\n");
    setCaption();
}

void zPelConnect::showError(zPelMessage* msg) {
    // Nickname errors skip the error box and go straight to recovery. Other codes reach
    // gotErrorAck through the box's slot.
    if (msg->rspCode >= 431 && msg->rspCode <= 433) {
        // Why the nickname dialog comes back: "taken: Nickname is already
        // in use" in the status text.
        QByteArray why = msg->msgStr;
        why.replace(" :", ": ");
        putString(("[B]*** Nickname " + why.trimmed() + "\n").constData());
        gotErrorAck(msg->rspCode);
        return;
    }
    auto* box = new zPelErrorBox(&dialogPath_, nullptr, "Error", this, SLOT(gotErrorAck(int)), msg);
    box->show();
}

// Recovery for codes 431 to 433: with automatic choice on, each refusal sends the query's next
// nick, and when nextNick() has none left the user is asked. Other codes just refresh the caption.
void zPelConnect::gotErrorAck(int code) {
    if (code >= 431 && code <= 433) {
        zPelNickQuery* q = zPelDialogs::instance().nickQuery;
        if (q && q->autoNick()) {
            if (const char* next = q->nextNick()) {
                // Copied first, because setNick() below changes the same query object that next
                // came from.
                const QByteArray n(next);
                sendLine("NICK " + n + "\n");
                q->setNick(n.constData());
                return;
            }
        }
        forceNick();
    }
    setCaption();
}

void zPelConnect::recvMessage(zPelMessage* msg) {
    if (!msg) return;
    // Answered here at once, with the ping's source sent back as the PONG text, and never passed
    // on to gotResponse().
    if (msg->rspCode == zPelCommands::PING) {
        if (!socket_) return;
        zPelMessage pong;
        pong.rspCode = zPelCommands::PONG;
        pong.msgStr = msg->srcAddr;
        socket_->sendIrcServerMessage(&pong);
        return;
    }
    gotResponse(msg);
}

void zPelConnect::sendMsgToSocket(const char* text) {
    emit textOut(text);
}

void zPelConnect::sendMessage(zPelMessage* msg) {
    zPelMsgDispatch::instance().dispatchMsg(nullptr, nullptr, msg);
}
