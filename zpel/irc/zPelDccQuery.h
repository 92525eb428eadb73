// The question put to the user when a DCC offer arrives: accept, talk in an
// ordinary conversation instead, or decline; below the question it names
// the address and port an acceptance connects to.
#pragma once

#include <QByteArray>

#include "xDialog.h"
#include "xLabel.h"
#include "xPshBtnFrame.h"
#include "zPelMessage.h"

class zPelDccQuery : public xDialog {
    Q_OBJECT
  public:
    zPelDccQuery(const xWidgetResInfo* path, QWidget* parent, const char* name, bool autoDelete);
    ~zPelDccQuery() override;

    // kind is "Chat" or the "Send: ... Bytes\n" text; target the address
    // and port that accepting connects to.
    void setupQuery(const QByteArray& kind, const zPelMessage* offer, const QByteArray& target);

    xLabel* label() const { return label_; }
    xPshBtnFrame* buttons() const { return buttons_; }

  public slots:
    virtual void buttonPressed(int id);

  signals:
    void done(zPelMessage* offer);

  private:
    xWidgetResInfo path_;
    bool autoDelete_;
    xLabel* label_ = nullptr;
    zPelMessage offer_;
    xPshBtnFrame* buttons_ = nullptr;
};
