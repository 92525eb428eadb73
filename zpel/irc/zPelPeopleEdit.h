// The modal editor of one notify or ignore entry: nick, address mask,
// message, whether it is active and whether it is matched by address.  The
// caller owns the entry; it changes only when the user confirms (result 1).
#pragma once

#include <QShortcut>

#include "xCheckBox.h"
#include "xDialog.h"
#include "xLineEdit.h"
#include "xPshBtnFrame.h"
#include "zPelPeopleEntry.h"

class zPelPeopleEdit : public xDialog {
    Q_OBJECT
  public:
    zPelPeopleEdit(const xWidgetResInfo* path, QWidget* parent, const char* caption,
                   zPelPeopleEntry* entry);
    ~zPelPeopleEdit() override;

    xLineEdit* nickLine() const { return nick_; }
    xLineEdit* maskLine() const { return mask_; }
    xLineEdit* messageLine() const { return message_; }
    xCheckBox* activeBox() const { return active_; }
    xCheckBox* addressBox() const { return byAddress_; }
    xPshBtnFrame* buttons() const { return buttons_; }

  public slots:
    void gotTab();
    void gotReturn();
    void gotButton(int id);
    void done(int result) override;

  private:
    void store();

    xWidgetResInfo path_;
    zPelPeopleEntry* entry_;
    xFrame* fields_ = nullptr;
    xLineEdit *nick_ = nullptr, *mask_ = nullptr, *message_ = nullptr;
    xCheckBox *active_ = nullptr, *byAddress_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
    QShortcut* tab_ = nullptr;
};
