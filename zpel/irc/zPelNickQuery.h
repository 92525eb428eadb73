// The nickname dialog: the nicknames of the defaults to choose from, the
// nickname in use, and whether the client may pick the next one itself.
#pragma once

#include <QCheckBox>

#include "xDialog.h"
#include "xEditList.h"
#include "xPshBtnFrame.h"

class zPelNickQuery : public xDialog {
    Q_OBJECT
  public:
    zPelNickQuery(const xWidgetResInfo* path, QWidget* parent, const char* caption);
    ~zPelNickQuery() override;

    const char* nick() { return list_->text(); }
    void setNick(const char* text) { list_->setText(text); }
    bool autoNick() const { return autoBox_->isChecked(); }
    // Null after the last choice, which makes the first current again.
    const char* nextNick();
    xEditList* list() const { return list_; }
    QCheckBox* autoBox() const { return autoBox_; }
    xPshBtnFrame* buttons() const { return buttons_; }

  public slots:
    void gotButton(int id);
    void gotReturn(const char* text);

  private:
    xEditList* list_ = nullptr;
    xFrame* autoFrame_ = nullptr;
    QCheckBox* autoBox_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
    QByteArray next_;
};
