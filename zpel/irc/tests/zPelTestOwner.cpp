// The stand-in main window (see zPelTestOwner.h).
#include "zPelTestOwner.h"

#include "zPelCommands.h"
#include "zPelDialogs.h"
#include "zPelMsgDispatch.h"
#include "zPelParser.h"

// Owns both dialogs but lends raw pointers to them, and a callback that captures this, to the
// zPelDialogs singleton; the destructor has to take them back.
zPelTestOwner::zPelTestOwner(xDefaults* defaults) {
    nick_ = std::make_unique<zPelNickQuery>(&xWidgetResInfo::root(), nullptr, "Nickname");
    kick_ = std::make_unique<zPelLineEditQuery>(&xWidgetResInfo::root(), "Enter Kick Message", "",
                                                nullptr, "Kick Message", "KICKMESSAGE", defaults);
    zPelDialogs& d = zPelDialogs::instance();
    d.nickQuery = nick_.get();
    d.kickQuery = kick_.get();
    d.setChannelText = [this](const char* text) { channelText_ = text ? text : ""; };
}

zPelTestOwner::~zPelTestOwner() {
    while (head_) {
        zPelMessageFrame* f = head_;
        head_ = f->next();
        // Disconnected before the delete, so that a signal sent during deletion cannot reach
        // ircMsgFrameClosing and change head_ again.
        disconnect(f, nullptr, this, nullptr);
        delete f;
    }
    zPelMsgDispatch::instance().setSender(nullptr);
    zPelDialogs& d = zPelDialogs::instance();
    d.nickQuery = nullptr;
    d.kickQuery = nullptr;
    d.setChannelText = nullptr;
}

void zPelTestOwner::connectOffline(LineSink sink) {
    zPelMsgDispatch::instance().setSender(
        [sink](zPelMessage* m) { sink(zPelParser::formatLine(*m)); });
}

// Uses the factory if one is set, else builds a plain zPelMessageFrame. Either kind is then
// chained and connected the same way.
zPelMessageFrame* zPelTestOwner::makeNewMsgFrame(QWidget* parent, const char* name) {
    zPelMessageFrame* f = factory_ ? factory_(parent, name)
                                   : new zPelMessageFrame(&xWidgetResInfo::root(), parent, name);
    zPelMessageFrame::appendToChain(head_, f);
    connect(f, &zPelMessageFrame::ircMsgFrameClosing, this, &zPelTestOwner::ircMsgFrameClosing);
    connect(f, &zPelMessageFrame::ircMessageOut, this, &zPelTestOwner::sendMessage);
    connect(f, &zPelMessageFrame::chatRequest, this, &zPelTestOwner::newChannel);
    return f;
}

int zPelTestOwner::windows() const {
    int n = 0;
    for (zPelMessageFrame* f = head_; f; f = f->next())
        ++n;
    return n;
}

// A NICK record first renames each window that answers to the old nick and is then still offered
// down the chain, where the first taker ends the search. A null record, or one that nobody takes,
// gives false.
bool zPelTestOwner::recvMessage(zPelMessage* msg) {
    if (!msg) return false;
    if (zPelMsgDispatch::instance().proccessResponse(msg)) return true;
    if (msg->rspCode == zPelCommands::NICK && !msg->srcNick.isEmpty())
        for (zPelMessageFrame* f = head_; f; f = f->next())
            if (f->is(msg->srcNick.constData())) f->newName(msg->dstStr.constData());
    for (zPelMessageFrame* f = head_; f; f = f->next())
        if (f->procMessage(msg)) return true;
    return false;
}

void zPelTestOwner::sendMessage(zPelMessage* msg) {
    zPelMsgDispatch::instance().dispatchMsg(nullptr, nullptr, msg);
}

// Moves head_ on when the first window closes. The frame is not deleted here, just cut off from
// the owner's slots.
void zPelTestOwner::ircMsgFrameClosing(zPelMessageFrame* frame) {
    if (frame == head_) head_ = frame->next();
    disconnect(frame, nullptr, this, nullptr);
}

void zPelTestOwner::newChannel() {
    ++chats_;
}
