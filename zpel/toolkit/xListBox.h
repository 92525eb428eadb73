// The toolkit's list box: the list-box adapter with the look of the
// resources "listbox" / "ListBox" under the given path.
#pragma once

#include "compat/xQListBox.h"
#include "xWidgetResInfo.h"

class xListBox : public xQListBox {
    Q_OBJECT
  public:
    xListBox(const xWidgetResInfo* path, QWidget* parent = nullptr, const char* name = nullptr);

    const xWidgetResInfo* resInfo() const { return &path_; }

  private:
    xWidgetResInfo path_;
};
