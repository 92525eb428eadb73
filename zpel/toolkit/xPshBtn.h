// A push button that carries an id and reports clicks with it, so that a
// dialog answers all its buttons in one slot.
#pragma once

#include <QPushButton>

#include "compat/xWidgetHooks.h"
#include "xWidgetResInfo.h"

class xPshBtn : public xHooked<QPushButton> {
    Q_OBJECT
  public:
    xPshBtn(const xWidgetResInfo* path, QWidget* parent, const char* name, const char* text,
            int id);
    ~xPshBtn() override;

    void setId(int id) { id_ = id; }
    int id() const { return id_; }
    const xWidgetResInfo* resInfo() const { return &path_; }

  public slots:
    void buttonClicked();

  signals:
    void clicked(int id);

  private:
    xWidgetResInfo path_;
    int id_;
};
