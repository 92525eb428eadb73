// The client's main window: the status text area and menus, the owner of the
// one server connection and of the conversation windows and pop-ups, and the
// routing of every received line to whoever takes it.
#pragma once

#include <QByteArray>
#include <QMenuBar>
#include <QPointer>

#include <memory>

#include "xDialog.h"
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

    zPelSocket* connection() const { return socket_; }
    xMultiLineFrame* textFrame() const { return text_; }
    QMenuBar* menuBar() const { return menuBar_; }
    zPelMessageFrame* head() const { return head_; }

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
    // Stand-ins until people lists, nick actions and DCC windows exist.
    std::unique_ptr<xDialog> nickAction_, ignoreList_, notifyList_, folksOnline_;
    zPelMessageFrame* head_ = nullptr;
    zPelMsgQueryList queries_;
    int resizeCount_ = -2;
};
