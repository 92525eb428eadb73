// The window of one DCC chat: a private conversation on a direct TCP
// connection to the other user, listening for the peer (offering side) or
// connecting to the address of a received offer (accepting side).
#pragma once

#include <QByteArray>

#include <memory>
#include <netinet/in.h>

#include "xCheckBox.h"
#include "xEdit.h"
#include "xFrame.h"
#include "xMultiLineFrame.h"
#include "xPshBtnFrame.h"
#include "xSocketBuffer.h"
#include "zPelDccChatLines.h"
#include "zPelDccWindow.h"

class zPelDccChatFrame : public zPelDccWindow {
    Q_OBJECT
  public:
    zPelDccChatFrame(const xWidgetResInfo* path, QWidget* parent, const char* name);
    ~zPelDccChatFrame() override;

    // Accepting side: the " address port" text of the offer.
    int connectTo(const char* netAddr);
    // Offering side: listens on the local address of the server connection.
    int accept(const in_addr& local);
    const QByteArray& peer() const { return peer_; }

    xMultiLineFrame* textFrame() const { return text_; }
    xEdit* inputLine() const { return input_; }
    xPshBtnFrame* buttonRow() const { return buttons_; }

  public slots:
    virtual void gotKeyboardInput();
    virtual void buttonPressed(int id);
    virtual void socketIn(xSocketBuffer block);
    void changeColors(bool on);
    void haveTextSelection(xMultiLineTextSelection sel);
    void failedConnection(int code) override;
    void goodConnection(int unused) override;
    void socketClosed();

  signals:
    void textOut(const char* line);
    void textSelected(xMultiLineTextSelection sel);
    void initiateDCCChat(zPelDccChatFrame* frame);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // Every line for the text window passes here: status lines as they
    // are, user and peer text translated.
    void putLine(const QByteArray& line) override;

  private:
    void putTranslated(const QByteArray& line);
    void putPeerLine(const QByteArray& line);
    void unhook();
    void send(const QByteArray& line);

    QByteArray peer_;
    zPelDccChatLines lines_;
    xPshBtnFrame* buttons_ = nullptr;
    xMultiLineFrame* text_ = nullptr;
    xEdit* input_ = nullptr;
    xCheckBox *mircColors_ = nullptr, *ctcp2_ = nullptr, *beep_ = nullptr;
    xFrame *optionBar_ = nullptr, *checkRow_ = nullptr;
    int resizeCount_ = -2;
    bool refitting_ = false;
};
