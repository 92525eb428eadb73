// A small window showing one error reply of the server, "code : text";
// "OK" tells the receiver which code was acknowledged and closes it.
#pragma once

#include "xDialog.h"
#include "xLabel.h"
#include "xPshBtnFrame.h"
#include "zPelMessage.h"

class zPelErrorBox : public xDialog {
    Q_OBJECT
  public:
    zPelErrorBox(const xWidgetResInfo* path, QWidget* parent, const char* name,
                 const QObject* receiver, const char* slot, const zPelMessage* reply);
    ~zPelErrorBox() override;

    int code() const { return code_; }
    xLabel* label() const { return label_; }
    xPshBtnFrame* buttons() const { return buttons_; }

  public slots:
    void buttonClicked();

  signals:
    void acknowledged(int code);

  private:
    xLabel* label_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
    int code_ = 0;
    xWidgetResInfo path_;
};
