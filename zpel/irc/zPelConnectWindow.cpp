// The main window's window side: construction, menus, the conversation
// chain, pop-ups, the channel dialog's results and the routing of received
// records.
#include "zPelConnect.h"

#include <QApplication>
#include <QPointer>
#include <QResizeEvent>

#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "xChannelQuery.h"
#include "xLook.h"
#include "xMessageBox.h"
#include "xResources.h"
#include "xServerQuery.h"
#include "zPelBanDialog.h"
#include "zPelCommands.h"
#include "zPelDialogs.h"
#include "zPelIgnoreQuery.h"
#include "zPelMsgDispatch.h"
#include "zPelNickActionQuery.h"
#include "zPelNotifyQuery.h"
#include "zPelNotifyTable.h"

namespace {
// Loosely bound so they match whatever path the windows are built with.
const char* const dccDirLines[] = {"*DCC.DirSave: ~/", "*DCC.DirOpen: ~/", nullptr};

} // namespace

zPelConnect::zPelConnect(const xWidgetResInfo* path, QWidget* parent, const char* name, int,
                         int columns, int rows, int keep, zPelConnectParts parts)
    : xDialog(path, parent, name, false), mainPath_(path, "main", "Main"), dialogPath_(*path),
      parts_(parts) {
    if (xResources* r = xResources::instance())
        r->setWdgetInit(const_cast<const char**>(dccDirLines));
    setDefPalette(this, &mainPath_);
    setDefFont(this, &mainPath_);
    zPelMsgDispatch::instance().setSocket(nullptr);

    text_ = new xMultiLineFrame(&mainPath_, this, "text", columns, rows, keep);
    setFocusPolicy(Qt::StrongFocus);
    if (const passwd* pw = getpwuid(getuid())) {
        login_ = pw->pw_name ? pw->pw_name : "";
        QByteArray gecos = pw->pw_gecos ? pw->pw_gecos : "";
        fullName_ = gecos.left(gecos.indexOf(',') < 0 ? gecos.size() : gecos.indexOf(','));
    }

    socketDialog_ = std::make_unique<xSocketDialog>(&dialogPath_);
    buildPeopleWindows();

    menuBar_ = new QMenuBar(this);
    const xWidgetResInfo menuPath(&mainPath_, "menu", "Menu"),
        popupPath(&menuPath, "popup", "Popup");
    setDefPalette(menuBar_, &menuPath);
    setDefFont(menuBar_, &menuPath);
    QMenu* file = menuBar_->addMenu("File");
    QMenu* nick = menuBar_->addMenu("Nick");
    QMenu* lists = menuBar_->addMenu("Lists");
    for (QMenu* m : {file, nick, lists}) {
        setDefPalette(m, &popupPath);
        setDefFont(m, &popupPath);
    }
    file->addAction("Connect Server", this, &zPelConnect::newServer);
    file->addAction("Open Channel", this, &zPelConnect::newChannel);
    file->addSeparator();
    file->addAction("Exit", this, &zPelConnect::quitIrc);
    nick->addAction("Show Folks Online", this, &zPelConnect::showNotifyList);
    nick->addAction("Action", this, &zPelConnect::showNickAction);
    nick->addAction("Change Nick", this, &zPelConnect::newNick);
    lists->addAction("Server List", this, &zPelConnect::newServer);
    lists->addAction("Ignore List", this, &zPelConnect::showIgnore);
    lists->addAction("Notify List", this, &zPelConnect::showNotify);
    menuBar_->adjustSize();

    // The empty label keeps the text area below the menu bar.
    label_ = new xLabel(&mainPath_, this, nullptr);
    label_->setFixedHeight(menuBar_->sizeHint().height());
    // Above the label, or the label takes the menu bar's clicks.
    menuBar_->raise();

    connect(text_, &xMultiLineFrame::textSelected, nickAction_.get(),
            qOverload<xMultiLineTextSelection>(&zPelNickActionQuery::wakeUp));
    if (parts_.servers)
        connect(parts_.servers, &xServerQuery::msgToSocket, this, &zPelConnect::sendMsgToSocket);
    if (parts_.channels)
        connect(parts_.channels, &xChannelQuery::hasResult, this, &zPelConnect::gotChanBoxResult);

    addWidget(label_);
    addWidget(text_);
    setMargins(0, 0);
    setWidgetSpacing(0);
    setFitWidgets(1);
    initFrame(nullptr);
    menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
}

// The dispatcher is a shared instance that outlives this window, so it must not keep a pointer to
// the deleted socket.
zPelConnect::~zPelConnect() {
    if (socket_) {
        unlink(socket_);
        delete socket_;
        socket_ = nullptr;
    }
    zPelMsgDispatch::instance().setSocket(nullptr);
    stopPolling();
    nickAction_.reset();
    while (head_) {
        zPelMessageFrame* f = head_;
        // The next frame is fetched before this one is deleted. The disconnect keeps a closing
        // signal from calling ircMsgFrameClosing, which would change head_ during the loop.
        head_ = f->next();
        disconnect(f, nullptr, this, nullptr);
        delete f;
    }
}

// The first two resize events (the window being placed) leave the text
// area at its built size; later ones give it all the room below the label,
// and the window then takes the size the text area settled on.
// The window fits its frame itself (resizeMainFrame), so the dialog's own
// frame fitting is passed over.
void zPelConnect::resizeEvent(QResizeEvent* event) {
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): still being built
    if (!label_ || !menuBar_) return QDialog::resizeEvent(event);
    const QSize s = event->size();
    // Below zero the counter rises by one at the end of each event, so from -2 it takes two events
    // to reach 0. From then on it is raised on entry and lowered on exit, which brings it back to
    // 0 even when resize(wanted) sends another event from inside this one.
    if (resizeCount_ >= 0) ++resizeCount_;
    if (resizeCount_ >= 0) text_->resize(s.width(), s.height() - label_->height());
    label_->resize(s.width(), label_->height());
    // The text area may settle on another size than it was given. For a window of 500 by 400 with
    // a label 25 high it is given 500 by 375; if it settles on 496 by 370, the window should be
    // 496 by 395.
    QSize wanted(text_->width(), text_->height() + label_->height());
    // Resizing only on a difference ends the nested events once the sizes agree.
    if (wanted != s) {
        resizeMainFrame(&wanted);
        resize(wanted);
    }
    if (resizeCount_ < 0)
        ++resizeCount_;
    else if (resizeCount_ > 0)
        --resizeCount_;
    menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
    QDialog::resizeEvent(event); // NOLINT(bugprone-parent-virtual-call): see above
}

void zPelConnect::putString(const char* text) {
    text_->multiLineWin()->putString(text);
}

// Picks the wording for the main window by response code. Codes with a form of their own come
// first, other nonzero codes show number and text, as in "251::" and the message, and code 0 shows
// the raw line.
void zPelConnect::showResponse(zPelMessage* m) {
    QByteArray t;
    const int c = m->rspCode;
    if (c == zPelCommands::PART)
        t = "Left Channel: " + m->dstStr;
    else if (c == zPelCommands::NOTICE)
        t = "[B]" + m->srcNick + ":" + m->msgStr;
    else if (c == zPelCommands::QUIT)
        t = "[B]*** " + m->srcNick + " <" + m->srcAddr + "> has quit!! (" + m->msgStr + ")";
    else if (c == zPelCommands::NICK)
        t = "[B]*** " + m->srcNick + " is now known as " + m->dstStr;
    else if (c == 372 || c == 375)
        t = m->msgStr;
    else if (c == 376)
        t = "End of MOTD";
    else if (c == 321 || c == 322 || c == 323 || c == 353 || c == 366)
        t = m->dstStr + ": " + m->msgStr;
    else if (c != 0)
        t = QByteArray::number(c) + "::" + m->msgStr;
    else
        t = m->rawMsg;
    putString(t.constData());
}

// The status line of an ignored record: sender, where it went, what it
// was (a CTCP request by its keyword) and its text.
void zPelConnect::showIgnored(const zPelMessage& m) {
    // The order must follow the message types from Action to Time, because the type minus Action
    // is the index. A type added between them needs its keyword at the same place here, or the
    // later ones are shown under wrong names.
    static const char* const kinds[] = {"ACTION",   "PING",    "DCC",      "DCC SEND",
                                        "DCC CHAT", "VERSION", "USERINFO", "CLIENTINFO",
                                        "SOURCE",   "FINGER",  "ERRMSG",   "TIME"};
    QByteArray what = zPelCommands::name(m.rspCode);
    // Ordinary text has no such type and is shown by its command name alone; the test also keeps
    // the index inside the table.
    if (m.msgTyp >= zPelMessage::Action && m.msgTyp <= zPelMessage::Time)
        what += QByteArray(" ") + kinds[m.msgTyp - zPelMessage::Action];
    putString(("[B]Ignored[/B] " + what + " from " + m.srcNick + " <" + m.srcAddr + "> to " +
               m.dstStr + ": " + m.msgStr)
                  .constData());
}

zPelMessageFrame* zPelConnect::findMsgFrame(const char* name) const {
    for (zPelMessageFrame* f = head_; f; f = f->next())
        if (f->is(name)) return f;
    return nullptr;
}

// Adds a frame at the end of the chain and connects it, but neither shows it nor looks for one of
// the same name. Callers use findMsgFrame first where a duplicate is possible. The frame has no
// parent widget, so the destructor deletes those still in the chain.
zPelMessageFrame* zPelConnect::makeNewMsgFrame(const char* name) {
    auto* f = new zPelMessageFrame(&dialogPath_, nullptr, name);
    zPelMessageFrame::appendToChain(head_, f);
    connect(f, &zPelMessageFrame::ircMsgFrameClosing, this, &zPelConnect::ircMsgFrameClosing);
    connect(f, &zPelMessageFrame::ircMessageOut, this, &zPelConnect::sendMessage);
    connect(f, &zPelMessageFrame::chatRequest, this, &zPelConnect::newChannel);
    connect(f, &zPelMessageFrame::textSelected, nickAction_.get(),
            qOverload<xMultiLineTextSelection>(&zPelNickActionQuery::wakeUp));
    return f;
}

// When the first frame closes, head_ moves on so that later walks do not start at it. Both
// directions of signals are cut, and the frame is not deleted here.
void zPelConnect::ircMsgFrameClosing(zPelMessageFrame* frame) {
    if (frame == head_) head_ = frame->next();
    disconnect(frame, nullptr, this, nullptr);
    disconnect(this, nullptr, frame, nullptr);
}

void zPelConnect::newChannel() {
    if (parts_.channels) parts_.channels->show();
}
void zPelConnect::showNickAction() {
    nickAction_->raise();
    nickAction_->show();
}
void zPelConnect::showIgnore() {
    ignoreList_->show();
}
void zPelConnect::showNotify() {
    notifyList_->show();
}
// This one toggles the window, where the other show slots only bring theirs up.
void zPelConnect::showNotifyList() {
    folksOnline_->setVisible(!folksOnline_->isVisible());
}
void zPelConnect::keyboardInput() {}

void zPelConnect::buttonPressed(int id) {
    switch (id) {
    case 0:
        newServer();
        break;
    case 1:
        newChannel();
        break;
    case 2:
        showNickAction();
        break;
    case 3:
        newNick();
        break;
    case 4:
        quitIrc();
        break;
    default:
        break;
    }
}

// Result 5 offers a DCC chat to the name in the dialog and 0 opens a conversation with it; other
// results do nothing further. Both actions need the server connection, so that is tested first.
void zPelConnect::gotChanBoxResult(int result) {
    if (!socket_) {
        xMessageBox::message("Error", "Not Connected to a Server");
        return;
    }
    if (!parts_.channels) return;
    if (result == 5) {
        offerDccChat(parts_.channels->text());
        return;
    }
    if (result != 0) return;
    const QByteArray name = parts_.channels->text();
    if (findMsgFrame(name.constData())) {
        xMessageBox::message("Error", "Channel already opened");
        return;
    }
    zPelMessageFrame* f = makeNewMsgFrame(name.constData());
    f->show();
    // Only names that begin with '#' are joined; a nick just gets its window. The window already
    // exists when the server echoes the JOIN, so openJoinedChannel finds it and opens no second
    // one.
    if (name.startsWith('#')) sendLine("JOIN " + name + "\n");
}

// Only fills in the channel name and shows the dialog. The joining waits for the user's answer in
// gotChanBoxResult.
void zPelConnect::acceptInvite(QString channel) {
    if (!parts_.channels) return;
    parts_.channels->setText(channel.toUtf8().constData());
    parts_.channels->show();
}

// On result 1 the messages the query has gathered are replayed into a new conversation window in
// their stored order. The query leaves the list last, because its messages are read up to then.
void zPelConnect::msgQryHandler(zPelMsgQuery* q) {
    disconnect(q, nullptr, this, nullptr);
    if (q->result() == 1 && q->messages().count() > 0) {
        if (zPelMessageFrame* f = makeNewMsgFrame(q->messages().at(0).srcNick.constData())) {
            f->show();
            for (int i = 0; i < q->messages().count(); ++i) {
                // The frame takes a pointer it could write through, so it gets a copy and the
                // stored message stays as it was.
                zPelMessage m = q->messages().at(i);
                f->ProcServerMsg(&m);
            }
        }
    }
    queries_.remove(q);
}

// The server's echo of the user's own JOIN, typed as /join in any window
// or sent by a script, opens the channel's window when it has none.
void zPelConnect::openJoinedChannel(const zPelMessage& msg) {
    if (msg.rspCode != zPelCommands::JOIN || msg.dstStr.isEmpty()) return;
    // IRC nicks ignore case, so both sides are put in upper case. A JOIN by someone else opens no
    // window.
    if (msg.srcNick.toUpper() != zPelDialogs::currentNick().toUpper()) return;
    if (findMsgFrame(msg.dstStr.constData())) return;
    zPelMessageFrame* f = makeNewMsgFrame(msg.dstStr.constData());
    if (f) f->show();
}

// A NICK or QUIT names no channel: it goes to every channel whose member
// box holds the nick, and each box follows it.  False when none does.
bool zPelConnect::toMembersWindows(zPelMessage* msg) {
    const int c = msg->rspCode;
    if ((c != zPelCommands::NICK && c != zPelCommands::QUIT) || msg->srcNick.isEmpty())
        return false;
    // The frames are collected before the record is delivered, so the walk does not depend on a
    // chain that may change meanwhile. A frame deleted by an earlier delivery turns its QPointer
    // null and is skipped.
    std::vector<QPointer<zPelMessageFrame>> members;
    for (zPelMessageFrame* f = head_; f; f = f->next())
        if (f->nickBox() && f->nickBox()->is(msg->srcNick.constData())) members.emplace_back(f);
    for (const QPointer<zPelMessageFrame>& f : members)
        if (f) f->ircRespMessageIn(msg);
    // True means at least one member box held the nick when the search was made, and gotResponse
    // then stops routing.
    return !members.empty();
}

// Routes each received record, and the order of the tests decides who gets it: a waiting slot,
// then the ignore check, invitations, channels holding the nick, and the conversation frames. What
// is left goes to the main window, to the CTCP handling or into a message query.
void zPelConnect::gotResponse(zPelMessage* msg) {
    socketDialog_->hide();
    // True means the dispatcher took the record, for example a WHO reply meant for doBanResp, and
    // no window sees it.
    if (zPelMsgDispatch::instance().proccessResponse(msg)) return;
    bool renamed = false;
    // Comes before the ignore check, so a private window follows its partner's new nick even if
    // that user is ignored; otherwise the window would keep a name that no longer matches.
    if (msg->rspCode == zPelCommands::NICK)
        for (zPelMessageFrame* f = head_; f; f = f->next())
            if (!f->name().isEmpty() && f->is(msg->srcNick.constData())) {
                f->newName(msg->dstStr.constData());
                f->putString(("[B]*** " + msg->srcNick + " is now known as " + msg->dstStr + "\n")
                                 .constData());
                renamed = true;
            }
    // 376 ends the MOTD, by which time the login is complete and the server takes the notify
    // queries.
    if (msg->rspCode == 376) notifyList_->startPolling();
    // An ignored sender's lines and invitations stay out of every window:
    // one status line says who it was.
    if (ignored(*msg)) {
        showIgnored(*msg);
        return;
    }
    if (msg->rspCode == zPelCommands::INVITE) {
        auto* box = new zPelInviteBox(&dialogPath_, nullptr, "Invite", this,
                                      SLOT(acceptInvite(QString)), msg);
        box->show();
        return;
    }
    // Runs before the walk over the frames, so a window opened for this JOIN is already in the
    // chain and is offered the record too.
    openJoinedChannel(*msg);
    if (toMembersWindows(msg)) return;
    // A rename shown in the renamed window needs no status line as well.
    if (renamed) return;
    for (zPelMessageFrame* f = head_; f; f = f->next()) {
        // The name is cut before the frame compares it, so that anything after a blank takes no
        // part in the match. The first frame that accepts the record ends the routing.
        f->cutNameAtBlank();
        if (!f->name().isEmpty() && f->procMessage(msg)) return;
    }
    // Only messages and notices with a sender can become a conversation. Anything else gets a line
    // in the main window, with codes from 400 up, such as 401, going to showError.
    const bool chat = msg->rspCode == zPelCommands::PRIVMSG || msg->rspCode == zPelCommands::NOTICE;
    if (!chat || msg->srcNick.isEmpty()) {
        if (msg->rspCode < 400)
            showResponse(msg);
        else
            showError(msg);
        return;
    }
    // Such a notice ends here whatever doSpecial returns, so it never opens a message query. The
    // offer itself arrives as a separate PRIVMSG.
    if (msg->rspCode == zPelCommands::NOTICE && msg->msgStr.contains("DCC Chat")) {
        doSpecial(msg);
        return;
    }
    if (doSpecial(msg)) return;
    // Further messages that match an open query are added to it, so a sender does not bring up one
    // box for each line.
    if (zPelMsgQuery* q = queries_.find(msg)) {
        q->setupQuery(msg);
        return;
    }
    auto* q = new zPelMsgQuery(&dialogPath_);
    // When the list does not take the new query, the box is deleted unseen and the message is
    // shown in the main window, so its text is not lost.
    if (!queries_.append(q)) {
        delete q;
        showResponse(msg);
        return;
    }
    // Connected before the query is filled and shown, so an early answer still reaches
    // msgQryHandler.
    connect(q, &zPelMsgQuery::done, this, &zPelConnect::msgQryHandler);
    connect(q, &zPelMsgQuery::textSelected, nickAction_.get(),
            qOverload<xMultiLineTextSelection>(&zPelNickActionQuery::wakeUp));
    q->setupQuery(msg);
    q->show();
}
