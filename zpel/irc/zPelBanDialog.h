// The ban and kick dialog: channel, nick, ban mask and kick message; its
// result says ban (1), ban and kick (2), unban (3) or nothing (0).
#pragma once

#include "xDialog.h"
#include "xFrame.h"
#include "xLineEdit.h"
#include "xPshBtnFrame.h"

// Carries four texts into and out of a modal dialog. The owner fills the lines through the
// setters, runs the dialog, then reads the getters, which take the current raw text from the
// edits, so the dialog must still exist at that point.
class zPelBanDialog : public xDialog {
    Q_OBJECT
  public:
    zPelBanDialog(const xWidgetResInfo* path, QWidget* parent, const char* name);
    ~zPelBanDialog() override;

    void setChannel(const char* t) { channel_->setText(t); }
    void setNick(const char* t) { nick_->setText(t); }
    void setBanMask(const char* t) { banMask_->setText(t); }
    void setMessage(const char* t) { message_->setText(t); }
    QByteArray channel() const { return channel_->edit()->rawText(); }
    QByteArray nick() const { return nick_->edit()->rawText(); }
    QByteArray banMask() const { return banMask_->edit()->rawText(); }
    QByteArray message() const { return message_->edit()->rawText(); }
    xLineEdit* nickLine() const { return nick_; }

  public slots:
    void gotButton(int id);
    void gotReturn();
    void accept() override;
    void reject() override;
    void done(int result) override;

  private:
    void setDefaultMessage();

    xLineEdit* channel_ = nullptr;
    xLineEdit* nick_ = nullptr;
    xLineEdit* banMask_ = nullptr;
    xLineEdit* message_ = nullptr;
    xFrame* pEditFrame = nullptr;
    xPshBtnFrame* pButtons = nullptr;
    // Its address is handed to the frames and line edits. The destructor deletes both frames in
    // its body, before members are destroyed, so path_ outlasts them.
    xWidgetResInfo path_;
};
