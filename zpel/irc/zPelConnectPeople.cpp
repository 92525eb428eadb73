// The main window's people side: the notify, ignore, Folks Online and nick
// action windows it builds and ties together, the ignore check of its
// routing, the notify polling's start and stop, and the nick actions with
// the WHO replies they wait for (ban, ignore and notify entries).
#include "zPelConnect.h"

#include <QTimer>

#include <ctime>

#include "xMessageBox.h"
#include "zPelBanDialog.h"
#include "zPelCommands.h"
#include "zPelDccChatFrame.h"
#include "zPelDialogs.h"
#include "zPelIgnoreQuery.h"
#include "zPelLineEditQuery.h"
#include "zPelMsgDispatch.h"
#include "zPelNickActionQuery.h"
#include "zPelNickActions.h"
#include "zPelNotifyQuery.h"
#include "zPelNotifyTable.h"
#include "zPelPeopleEdit.h"

// Creates the people windows, ties them together and carries out what the user picks in the nick
// action window. An action that needs the user's address sends a WHO through the dispatcher and
// names the slot to call; the 352 reply is copied there and its dialog opens from the event loop.
// This must run before anything connects to nickAction_, as the text window and the conversation
// frames do. Polling is held here until gotResponse sees the end of the MOTD.
void zPelConnect::buildPeopleWindows() {
    nickAction_ = std::make_unique<zPelNickActionQuery>(&dialogPath_);
    ignoreList_ = std::make_unique<zPelIgnoreQuery>(&dialogPath_);
    notifyList_ = std::make_unique<zPelNotifyQuery>(&dialogPath_);
    notifyList_->stopPolling();
    folksOnline_ = std::make_unique<zPelNotifyTable>(&dialogPath_);
    connect(notifyList_.get(), &zPelNotifyQuery::updateList, folksOnline_.get(),
            &zPelNotifyTable::update);
    connect(notifyList_.get(), &zPelNotifyQuery::statusLine, this, &zPelConnect::putString);
    connect(notifyList_.get(), &zPelNotifyQuery::greeting, this, &zPelConnect::sendMessage);
    connect(folksOnline_.get(), &zPelNotifyTable::selected, nickAction_.get(),
            qOverload<const char*>(&zPelNickActionQuery::wakeUp));
    connect(nickAction_.get(), &zPelNickActionQuery::done, this, &zPelConnect::nickActionHandler);
    folksOnline_->show();
}

void zPelConnect::linkNickAction(zPelDccChatFrame* w) {
    connect(w, &zPelDccChatFrame::textSelected, nickAction_.get(),
            qOverload<xMultiLineTextSelection>(&zPelNickActionQuery::wakeUp));
}

// Being on the list is not enough: an entry whose flag is 0 does not count as ignored.
bool zPelConnect::ignored(const zPelMessage& msg) const {
    const zPelPeopleEntry* e = ignoreList_->list()->find(msg);
    return e && e->flag() != 0;
}

void zPelConnect::stopPolling() {
    if (notifyList_) notifyList_->stopPolling();
}

// zPelNickAction::make turns the selection into a kind and, where one is needed, a ready record;
// this switch only carries it out. A null receiver in dispatchMsg means no slot is waiting for a
// reply.
void zPelConnect::nickActionHandler(xMultiLineTextSelection selection) {
    const QByteArray nick = selection.text.toLocal8Bit(), window = selection.winName.toLocal8Bit();
    zPelNickAction a = zPelNickAction::make(selection.action, nick, window, std::time(nullptr));
    zPelMsgDispatch& d = zPelMsgDispatch::instance();
    switch (a.kind) {
    case zPelNickAction::Send:
        d.dispatchMsg(nullptr, nullptr, &a.msg);
        break;
    case zPelNickAction::NoChannel:
        xMessageBox::message("Error", zPelNickAction::noChannel());
        break;
    case zPelNickAction::PrivChat:
        // One window per name: an existing one is reported, not opened twice. A new window for a
        // channel also sends the JOIN, while one for a nick needs none.
        if (findMsgFrame(nick.constData())) {
            xMessageBox::message("Error", "Channel already opened");
        } else if (zPelMessageFrame* f = makeNewMsgFrame(nick.constData())) {
            f->show();
            if (nick.startsWith('#')) sendLine("JOIN " + nick + "\n");
        }
        nickAction_->hide();
        break;
    case zPelNickAction::Kick: {
        zPelLineEditQuery* q = zPelDialogs::instance().kickQuery;
        // A missing dialog or a result of 0 sends no kick.
        if (!q || q->exec() == 0) break;
        a.msg.msgStr = q->text();
        d.dispatchMsg(nullptr, nullptr, &a.msg);
        break;
    }
    case zPelNickAction::BanWho:
        // The reply slot gets only the WHO record, so the channel and nick wait here until
        // runBanDialog puts them into the dialog.
        banChannel_ = window;
        banNick_ = nick;
        // SLOT stores the name as a string that is looked up at run time. Renaming the slot or
        // changing its parameter still compiles, but the reply would no longer arrive.
        d.dispatchMsg(this, SLOT(doBanResp(zPelMessage*)), &a.msg);
        break;
    case zPelNickAction::IgnoreWho:
        d.dispatchMsg(this, SLOT(doIgnoreResp(zPelMessage*)), &a.msg);
        break;
    case zPelNickAction::NotifyWho:
        d.dispatchMsg(this, SLOT(doNotifyResp(zPelMessage*)), &a.msg);
        break;
    case zPelNickAction::DccChat:
        offerDccChat(nick);
        break;
    case zPelNickAction::FileSend:
        offerDccFile(nick);
        break;
    case zPelNickAction::Close:
        nickAction_->hide();
        break;
    default:
        break;
    }
}

// Builds a mask for the whole domain from a WHO reply. User joe at pc7.lab.example has the first
// dot at 3 and gives "*!joe@*.lab.example". A host that begins with a digit is kept whole, as
// cutting a numeric address at its first dot would drop the network part. A host without a dot
// gives "*!joe@*".
QByteArray zPelConnect::banMask(const zPelMessage& who) {
    if (who.rspCode != 352) return {};
    const QList<QByteArray> words = who.msgStr.simplified().split(' ');
    const bool channel = who.dstStr.startsWith('#');
    // When dstStr is the channel, the text begins with user and host; otherwise dstStr is itself
    // taken as the user and the host comes first.
    const int hostAt = channel ? 1 : 0;
    QByteArray mask = "*!" + (channel ? words.value(0) : who.dstStr) + "@";
    const QByteArray host = words.value(hostAt);
    if (!host.isEmpty() && host[0] >= '0' && host[0] <= '9') return mask + host;
    const int dot = host.indexOf('.');
    return mask + "*" + (dot < 0 ? QByteArray() : host.mid(dot));
}

// The dialogs of a WHO reply run after the dispatcher has handed it over:
// a dialog's own event loop would let the end of the reply into the
// dispatcher while it is still busy with this one.
void zPelConnect::doBanResp(zPelMessage* msg) {
    // Other codes, such as the end of the WHO list, open no dialog.
    if (!msg || msg->rspCode != 352) return;
    QTimer::singleShot(0, this, [this, who = *msg] { runBanDialog(who); });
}

void zPelConnect::runBanDialog(const zPelMessage& who) {
    // Built at its first use, as most sessions ban no one.
    if (!banDialog_)
        banDialog_ = std::make_unique<zPelBanDialog>(&dialogPath_, nullptr, "BanDialog");
    banDialog_->setNick(banNick_.constData());
    banDialog_->setChannel(banChannel_.constData());
    banDialog_->setBanMask(banMask(who).constData());
    const int b = banDialog_->exec();
    if (b == 0) return;
    const QByteArray channel = banDialog_->channel(), nick = banDialog_->nick();
    zPelMessage mode;
    mode.rspCode = zPelCommands::MODE;
    mode.dstStr = channel + (b == 3 ? " -b " : " +b ") + banDialog_->banMask();
    putString(("[B]*** " + QByteArray(b == 3 ? "Unb" : "B") + "anning from " + channel + ": " +
               nick + "\n")
                  .constData());
    emit msgOut(&mode);
    if (b != 2) return;
    zPelMessage kick;
    kick.rspCode = zPelCommands::KICK;
    kick.dstStr = channel + " " + nick;
    kick.msgStr = banDialog_->message();
    emit msgOut(&kick);
}

// Shared by the ignore and notify replies. The caption is kept as a bare pointer until the timer
// fires, so it must outlive this call, as string literals do.
void zPelConnect::peopleResp(zPelMessage* msg, const char* caption, bool notify) {
    if (!msg || msg->rspCode != 352) return;
    QTimer::singleShot(0, this, [this, who = *msg, caption, notify] {
        zPelPeopleEntry e(who);
        zPelPeopleEdit edit(&mainPath_, nullptr, caption, &e);
        // The edit dialog works on e through its pointer, and the entry joins a list only when the
        // result is 1.
        if (edit.exec() != 1) return;
        if (notify)
            notifyList_->add(e);
        else
            ignoreList_->add(e);
    });
}

void zPelConnect::doIgnoreResp(zPelMessage* msg) {
    peopleResp(msg, "Ignore Entry Edit", false);
}

void zPelConnect::doNotifyResp(zPelMessage* msg) {
    peopleResp(msg, "Notify Entry Edit", true);
}
