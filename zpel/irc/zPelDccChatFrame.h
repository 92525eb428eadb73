// The window of one DCC chat: a private conversation on a direct TCP
// connection to the other user, listening for the peer (offering side) or
// connecting to the address of a received offer (accepting side).
#pragma once

#include <QByteArray>

#include <memory>
#include <netinet/in.h>

#include "xCheckBox.h"
#include "xDialog.h"
#include "xEdit.h"
#include "xFrame.h"
#include "xMultiLineFrame.h"
#include "xPshBtnFrame.h"
#include "xSocketBuffer.h"
#include "zPelDccChatLines.h"
#include "zPelDccSocket.h"

class zPelDccChatFrame : public xDialog {
    Q_OBJECT
  public:
    zPelDccChatFrame(const xWidgetResInfo* path, QWidget* parent, const char* name);
    ~zPelDccChatFrame() override;

    // Accepting side: the " address port" text of the offer.
    int connectTo(const char* netAddr);
    // Offering side: listens on the local address of the server connection.
    int accept(const in_addr& local);
    sockaddr_in socketName();
    const QByteArray& peer() const { return peer_; }

    xMultiLineFrame* textFrame() const { return text_; }
    xEdit* inputLine() const { return input_; }
    xPshBtnFrame* buttonRow() const { return buttons_; }
    zPelDccSocket* socket() const { return socket_.get(); }

  public slots:
    virtual void gotKeyboardInput();
    virtual void buttonPressed(int id);
    virtual void socketIn(xSocketBuffer block);
    void changeColors(bool on);
    void haveTextSelection(xMultiLineTextSelection sel);
    void sockStatus(int code);
    void failedConnection(int code);
    void goodConnection(int unused);
    void socketClosed();

  signals:
    void textOut(const char* line);
    void textSelected(xMultiLineTextSelection sel);
    void initiateDCCChat(zPelDccChatFrame* frame);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // Every line for the text window passes here: status lines as they
    // are, user and peer text translated.
    virtual void putLine(const QByteArray& line);

  private:
    void putTranslated(const QByteArray& line);
    void putPeerLine(const QByteArray& line);
    void unhook();
    void send(const QByteArray& line);

    QByteArray peer_;
    zPelDccChatLines lines_;
    std::unique_ptr<zPelDccSocket> socket_;
    xPshBtnFrame* buttons_ = nullptr;
    xMultiLineFrame* text_ = nullptr;
    xEdit* input_ = nullptr;
    xCheckBox *mircColors_ = nullptr, *ctcp2_ = nullptr, *beep_ = nullptr;
    xFrame *optionBar_ = nullptr, *checkRow_ = nullptr;
    int resizeCount_ = -2;
    bool refitting_ = false;
    xWidgetResInfo path_;
};
