// "Channels & People": favourite channels and an entry line from which the
// user opens a channel or a private conversation, asks for NAMES or WHOIS,
// or starts a DCC chat.  Results leave by signal.
#pragma once

#include "xDialog.h"
#include "xEditList.h"
#include "xPshBtnFrame.h"
#include "zPelMessage.h"

class xChannelQuery : public xDialog {
    Q_OBJECT
  public:
    xChannelQuery(const xWidgetResInfo* path, QWidget* parent, const char* name);
    ~xChannelQuery() override;

    void setText(const char* text) { list_->setText(text); }
    const char* text() { return list_->text(); }
    xEditList* list() const { return list_; }
    xPshBtnFrame* buttons() const { return buttons_; }

  public slots:
    virtual void buttonPressed(int id);
    void gotReturn();
    void gotReturnFromChannel(const char* text);
    void accept() override;
    void reject() override;

  signals:
    void hasResult(int result);
    void ircMessageOut(zPelMessage* msg);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The typed text, else the current item's (copied into the line when
    // `copy`); empty when there is neither.
    QByteArray chosen(bool copy);

    xEditList* list_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
    xWidgetResInfo path_;
};
