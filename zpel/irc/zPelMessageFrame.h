// The window of one conversation: a channel (a name starting with "#") with
// its member box, or a private exchange with one nick.  Typed lines become
// messages or slash commands; received records meant for it become lines.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTimer>

#include "xCheckBox.h"
#include "xDialog.h"
#include "xEdit.h"
#include "xFrame.h"
#include "xMultiLineFrame.h"
#include "xPshBtnFrame.h"
#include "zPelChanNickBox.h"
#include "zPelCommands.h"
#include "zPelMessage.h"

class zPelMessageFrame : public xDialog {
    Q_OBJECT
  public:
    zPelMessageFrame(const xWidgetResInfo* path, QWidget* parent, const char* name);
    ~zPelMessageFrame() override;

    // The name compared without regard to letter case.
    bool is(const char* name) const;
    zPelMessageFrame* next() const { return next_; }
    zPelMessageFrame* prev() const { return prev_; }
    void insertAfter(zPelMessageFrame* frame);
    // Puts frame at the end of the chain that starts at head (or makes it
    // the head of an empty chain).
    static void appendToChain(zPelMessageFrame*& head, zPelMessageFrame* frame);

    const QByteArray& name() const { return name_; }
    // The name up to its first blank; the caption stays as it was.
    void cutNameAtBlank();
    bool isChannel() const { return name_.startsWith('#'); }
    // The typed line without its slash.
    void processCommand(const QByteArray& line);
    bool ProcServerMsg(zPelMessage* msg);

    xMultiLineFrame* textFrame() const { return text_; }
    xEdit* inputLine() const { return input_; }
    xPshBtnFrame* buttonRow() const { return buttons_; }
    zPelChanNickBox* nickBox() const { return nickBox_; }
    xCheckBox* mircBox() const { return mircBox_; }
    xCheckBox* ctcp2Box() const { return ctcp2Box_; }
    xCheckBox* beepBox() const { return beepBox_; }
    QTimer* refreshTimer() { return &refreshTimer_; }
    QTimer* purgeTimer() { return &purgeTimer_; }

  public slots:
    void ircPrivMessageIn(zPelMessage* msg);
    void ircRespMessageIn(zPelMessage* msg);
    void hideFrame();
    void closeFrame();
    void doPing();
    void clearLine();
    void newName(const char* name);
    void putString(const char* text);
    bool procMessage(zPelMessage* msg);
    void haveNickSelected(const char* nick);
    void changeColors(bool on);
    virtual void gotKeyboardInput();
    void gotNickAction(int id);
    void nickTime();
    void nickPurgeTime();
    void nickButtonPressed(int id);
    void buttonPressed(int id);
    void haveTextSelection(xMultiLineTextSelection sel);

  signals:
    void ircMessageOut(zPelMessage* msg);
    void ircMsgFrameClosing(zPelMessageFrame* frame);
    void textSelected(xMultiLineTextSelection sel);
    void chatRequest();
    void nickSelected(const char* nick);

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Every line for the text window passes here, markup and all.
    virtual void showLine(const QByteArray& line);

  private:
    void makeNickBox();
    void dropNickBox();
    // Builds the record and hands it to the dispatcher, replies to this
    // window.
    void sendCommand(int type, const QByteArray& dst, const QByteArray& text);
    void sendPing(const QByteArray& target);
    void modeRespIn(zPelMessage* msg);
    void ctcpMessageIn(zPelMessage* msg);
    void kickRespIn(zPelMessage* msg);
    void collectNames(const zPelMessage& msg);
    void followMembers(const zPelMessage& msg);
    bool refreshNames(QTimer& timer, int interval);

    xWidgetResInfo path_;
    QByteArray name_;
    xMultiLineFrame* text_ = nullptr;
    xEdit* input_ = nullptr;
    xFrame* bar_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
    xFrame* checks_ = nullptr;
    xCheckBox* mircBox_ = nullptr;
    xCheckBox* ctcp2Box_ = nullptr;
    xCheckBox* beepBox_ = nullptr;
    zPelChanNickBox* nickBox_ = nullptr;
    QByteArray names_; // the NAMES reply so far
    bool namesOpen_ = false;
    QTimer refreshTimer_, purgeTimer_;
    zPelMessageFrame* next_ = nullptr;
    zPelMessageFrame* prev_ = nullptr;
    int resizeCount_ = -2;
    bool refitting_ = false;
    bool closing_ = false;
    const zPelCommandTable& commands_;
};
