// The client's main window: the status text area and menus, the owner of the
// one server connection and of the conversation windows and pop-ups, and the
// routing of every received line to whoever takes it.
#pragma once

#include <QByteArray>
#include <QMenuBar>
#include <QPointer>

#include <memory>

#include "xDialog.h"
#include "xFileDialog.h"
#include "xLabel.h"
#include "xMultiLineFrame.h"
#include "xSocketDialog.h"
#include "zPelMessage.h"
#include "zPelMessageFrame.h"
#include "zPelMsgQuery.h"
#include "zPelSocket.h"

class xServerQuery;
class xChannelQuery;
class zPelBanDialog;
class zPelNickActionQuery;
class zPelIgnoreQuery;
class zPelNotifyQuery;
class zPelNotifyTable;
class zPelDccChatFrame;
class zPelDccFile;

// What the main window reaches for that the program builds beside it.
struct zPelConnectParts {
    xServerQuery* servers = nullptr;
    xChannelQuery* channels = nullptr;
};

class zPelConnect : public xDialog {
    Q_OBJECT
  public:
    zPelConnect(const xWidgetResInfo* path, QWidget* parent, const char* name, int unused,
                int columns, int rows, int keep, zPelConnectParts parts);
    ~zPelConnect() override;

    zPelMessageFrame* findMsgFrame(const char* name) const;
    zPelMessageFrame* makeNewMsgFrame(const char* name);
    void putString(const char* text);
    void showResponse(zPelMessage* msg);
    void showError(zPelMessage* msg);
    bool doSpecial(zPelMessage* msg);
    // DCC offers to a nick: a chat, or a file chosen in the send dialog
    // (sendFile once it is chosen).
    void offerDccChat(const QByteArray& nick);
    void offerDccFile(const QByteArray& nick);
    void sendFile(const QByteArray& nick, const QByteArray& path);
    // An accepted file offer once the receiving path is chosen.
    void receiveFile(const zPelMessage* offer, const QByteArray& path);
    // Built at their first use: most sessions never send or take a file.
    xFileDialog* receiveDialog();
    xFileDialog* sendDialog();

    zPelSocket* connection() const { return socket_; }
    xMultiLineFrame* textFrame() const { return text_; }
    QMenuBar* menuBar() const { return menuBar_; }
    zPelMessageFrame* head() const { return head_; }
    zPelNickActionQuery* nickActionQuery() const { return nickAction_.get(); }
    zPelIgnoreQuery* ignoreQuery() const { return ignoreList_.get(); }
    zPelNotifyQuery* notifyQuery() const { return notifyList_.get(); }
    zPelNotifyTable* notifyTable() const { return folksOnline_.get(); }
    // "*!user@host" of a WHO reply, the host's first label as "*" unless
    // the host is a number; empty for any other record.
    static QByteArray banMask(const zPelMessage& who);

  public slots:
    void newServer();
    void connStatus(int status);
    void goodConnection(int unused);
    void failedConnection(int error);
    void stopConnection();
    void socketClosed();
    void quitIrc();
    void newNick();
    void gotErrorAck(int code);
    void recvMessage(zPelMessage* msg);
    void sendMsgToSocket(const char* text);
    void sendMessage(zPelMessage* msg);
    void newChannel();
    void showNickAction();
    void showIgnore();
    void showNotify();
    void showNotifyList();
    void buttonPressed(int id);
    void keyboardInput();
    void gotChanBoxResult(int result);
    void acceptInvite(QString channel);
    void ircMsgFrameClosing(zPelMessageFrame* frame);
    void msgQryHandler(zPelMsgQuery* query);
    void gotResponse(zPelMessage* msg);
    void nickActionHandler(xMultiLineTextSelection selection);
    void doBanResp(zPelMessage* msg);
    void doIgnoreResp(zPelMessage* msg);
    void doNotifyResp(zPelMessage* msg);
    void initiateDCCChat(zPelDccChatFrame* frame);
    void initiateDCCFile(zPelDccFile* frame);
    void dccChatHandler(zPelMessage* msg);

  signals:
    void textOut(const char* line);
    void msgOut(zPelMessage* msg);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void link(zPelSocket* s);
    void unlink(zPelSocket* s);
    void dropConnection();
    void setCaption();
    void sendLine(const QByteArray& line);
    void forceNick();
    void buildPeopleWindows();
    // A selection in a DCC chat window brings up the nick actions.
    void linkNickAction(zPelDccChatFrame* w);
    // Whether the ignore list keeps the record out of the windows.
    bool ignored(const zPelMessage& msg) const;
    void openJoinedChannel(const zPelMessage& msg);
    void showIgnored(const zPelMessage& msg);
    bool toMembersWindows(zPelMessage* msg);
    void stopPolling();
    void runBanDialog(const zPelMessage& who);
    void peopleResp(zPelMessage* msg, const char* caption, bool notify);
    bool dccOffer(zPelMessage* msg);
    bool localAddress(in_addr* out);
    void sendOffer(const QByteArray& nick, const QByteArray& notice, const QByteArray& offer);

    xWidgetResInfo mainPath_, dialogPath_;
    zPelConnectParts parts_;
    xLabel* label_ = nullptr;
    xMultiLineFrame* text_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    zPelSocket* socket_ = nullptr;
    bool quitting_ = false;
    QByteArray chosenNick_, login_, fullName_;
    std::unique_ptr<xSocketDialog> socketDialog_;
    std::unique_ptr<zPelBanDialog> banDialog_;
    std::unique_ptr<zPelNickActionQuery> nickAction_;
    std::unique_ptr<zPelIgnoreQuery> ignoreList_;
    std::unique_ptr<zPelNotifyQuery> notifyList_;
    std::unique_ptr<zPelNotifyTable> folksOnline_;
    QByteArray banChannel_, banNick_;
    std::unique_ptr<xFileDialog> receiveDialog_, sendDialog_;
    zPelMessageFrame* head_ = nullptr;
    zPelMsgQueryList queries_;
    int resizeCount_ = -2;
};
