// The flag cell of a people-table row: an on/off box and a "By Addr." box
// that together stand for an entry's flag (0 off, 1 by address, -1 by nick).
#pragma once

#include "xCheckBox.h"
#include "xFrame.h"

class zPelPeopleBtns : public xFrame {
    Q_OBJECT
  public:
    zPelPeopleBtns(const xWidgetResInfo* path, QWidget* parent, const char* name,
                   const char* unused);

    void setState(int flag);
    int state() const;
    void setEnabled(bool enabled);

    xCheckBox* onBox() const { return on_; }
    xCheckBox* addressBox() const { return byAddress_; }

  public slots:
    void gotClicked();

  signals:
    void clicked(zPelPeopleBtns* self);

  private:
    xWidgetResInfo path_;
    xCheckBox* on_ = nullptr;
    xCheckBox* byAddress_ = nullptr;
};
