// A combo box with the look of the resources "combobox" / "ComboBox".
#pragma once

#include <QComboBox>

#include "compat/xWidgetHooks.h"
#include "xWidgetResInfo.h"

class xComboBox : public xHooked<QComboBox> {
    Q_OBJECT
  public:
    xComboBox(const xWidgetResInfo* path, QWidget* parent = nullptr, const char* name = nullptr);
    // readWrite: the user may type an entry of his own.
    xComboBox(const xWidgetResInfo* path, bool readWrite, QWidget* parent = nullptr,
              const char* name = nullptr);

    const xWidgetResInfo* resInfo() const { return &path_; }

  private:
    xWidgetResInfo path_;
};
