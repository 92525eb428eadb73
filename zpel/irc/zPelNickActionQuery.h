// The nick action dialog: the nickname and channel an action applies to
// and a grid of action buttons.  It only collects the choice (the button's
// id) and hands it on with done(); the main window carries it out.
#pragma once

#include "xDialog.h"
#include "xLineEdit.h"
#include "xMultiLineBuf.h"
#include "xPshBtnTable.h"

class zPelNickActionQuery : public xDialog {
    Q_OBJECT
  public:
    zPelNickActionQuery(const xWidgetResInfo* path, QWidget* parent = nullptr,
                        const char* caption = nullptr);
    ~zPelNickActionQuery() override;

    void setNick(const char* text) { nick_->setText(text); }
    void setChannel(const char* text) { channel_->setText(text); }
    QByteArray nick() const { return nick_->edit()->rawText(); }
    QByteArray channel() const { return channel_->edit()->rawText(); }
    xPshBtnTable* buttons() const { return buttons_; }

  public slots:
    virtual void buttonPressed(int id);
    virtual void wakeUp(xMultiLineTextSelection selection);
    virtual void wakeUp(const char* text);

  signals:
    void done(xMultiLineTextSelection selection);

  private:
    xWidgetResInfo path_;
    xMultiLineTextSelection selection_;
    xLineEdit* nick_ = nullptr;
    xLineEdit* channel_ = nullptr;
    xPshBtnTable* buttons_ = nullptr;
};
