// A check box that reports clicks with its own id.
#pragma once

#include <QCheckBox>

#include "compat/xWidgetHooks.h"
#include "xWidgetResInfo.h"

// A click runs buttonClicked, which emits the id held at that moment, so setId affects later
// clicks without a new connection.
class xCheckBox : public xHooked<QCheckBox> {
    Q_OBJECT
  public:
    xCheckBox(const xWidgetResInfo* path, QWidget* parent, const char* name, const char* text,
              int id);
    ~xCheckBox() override;

    int id() const { return id_; }
    void setId(int id) { id_ = id; }
    const xWidgetResInfo* resInfo() const { return &path_; }

  public slots:
    void buttonClicked();

  signals:
    void clicked(int id);

  private:
    // Held by value: the pointer from resInfo() is good only while the check box lives.
    xWidgetResInfo path_;
    int id_;
};
