// Stands in for the client's main window while the program does not exist:
// keeps the chain of conversation windows, routes received records (the
// dispatcher first, then the windows in chain order), sends what the windows
// hand it, and holds the dialogs they use.  Test-only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "xDefaults.h"
#include "zPelLineEditQuery.h"
#include "zPelMessageFrame.h"
#include "zPelNickQuery.h"

class zPelTestOwner : public QObject {
    Q_OBJECT
  public:
    using Factory = std::function<zPelMessageFrame*(QWidget* parent, const char* name)>;
    using LineSink = std::function<void(const QByteArray& line)>;

    // Builds the nickname and kick-message dialogs and registers them.
    explicit zPelTestOwner(xDefaults* defaults);
    ~zPelTestOwner() override;

    // Records go out as protocol lines to the sink: the connection counts
    // as registered.
    void connectOffline(LineSink sink);
    // The windows made from now on come from the factory.
    void setFactory(Factory factory) { factory_ = std::move(factory); }
    zPelMessageFrame* makeNewMsgFrame(QWidget* parent, const char* name);
    // True when the dispatcher or a window took the record.  A PING is
    // answered by the sink given.
    bool recvMessage(zPelMessage* msg);

    zPelMessageFrame* head() const { return head_; }
    int windows() const;
    zPelNickQuery* nickQuery() const { return nick_.get(); }
    zPelLineEditQuery* kickQuery() const { return kick_.get(); }
    const QByteArray& channelText() const { return channelText_; }
    int chatRequests() const { return chats_; }

  public slots:
    void sendMessage(zPelMessage* msg);
    void ircMsgFrameClosing(zPelMessageFrame* frame);
    void newChannel();

  private:
    std::unique_ptr<zPelNickQuery> nick_;
    std::unique_ptr<zPelLineEditQuery> kick_;
    zPelMessageFrame* head_ = nullptr;
    Factory factory_;
    QByteArray channelText_;
    int chats_ = 0;
};
